-- Clearing the statistics.

CREATE OR REPLACE FUNCTION "ClearStatistics"()
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_now      timestamp(0) without time zone := localtimestamp(0);
    v_close    shifts%ROWTYPE;
    v_scanned  text;
    v_sessions bigint;
BEGIN
    PERFORM zk_require_right('fnClearStatistics');
    -- Only what a close has accounted for goes: the running shift keeps
    -- every row it will be closed with. The lock keeps a close from
    -- slipping in meanwhile.
    LOCK TABLE shifts IN SHARE ROW EXCLUSIVE MODE;
    SELECT * INTO v_close FROM shifts s ORDER BY s.moment DESC, s.id DESC LIMIT 1;
    IF NOT FOUND THEN
        -- before the first close nothing is accounted for yet
        v_close.moment := '-infinity';
        v_close.recorded := '-infinity';
    END IF;

    -- finished sessions with their parts and usage (they cascade); account
    -- movements keep their money and only forget the session
    DELETE FROM sessions s
     WHERE s.stopped = 1 AND s.stop <= v_close.moment AND coalesce(s.stoprecorded, s.recorded) <= v_close.recorded;
    GET DIAGNOSTICS v_sessions = ROW_COUNT;

    DELETE FROM logs l WHERE l.recorded <= v_close.recorded;
    DELETE FROM journalop j WHERE j.moment <= v_close.moment;
    -- the last close stays: it is where the running shift began
    DELETE FROM shifts s WHERE s.id IS DISTINCT FROM v_close.id;
    DELETE FROM servicessold g WHERE g.moment <= v_close.moment AND g.recorded <= v_close.recorded;
    DELETE FROM uncontrolclub u WHERE u.stop <= v_close.moment;
    -- a computer that is silent right now keeps its period, so that its
    -- state stays right for a manager's server
    DELETE FROM uncontrolcomp u WHERE u.stop < least(v_now - interval '15 seconds', v_close.moment);

    -- print jobs the printer scan has not charged yet are still owed
    SELECT r.value INTO v_scanned FROM registry r WHERE r.key = 'PrinterScanId';
    IF v_scanned ~ '^[0-9]{1,9}$' THEN
        DELETE FROM printlog p WHERE p.id <= v_scanned::integer;
    END IF;

    PERFORM zk_journal_add('statistics_cleared', 0, NULL, NULL, NULL,
                           format('up to the close of %s: %s sessions', v_close.moment, v_sessions));
END
$$;
COMMENT ON FUNCTION "ClearStatistics"() IS
    'Requires fnClearStatistics. Deletes the history that the last close of a shift accounted for (recorded at or before it): finished sessions with their parts and usage, the log, the operators'' journal, the shift closes but the last (where the running shift began), goods sales, uncontrolled periods (except a computer''s period still going) and the print jobs already charged; records the clearing in the ledger journal. Before the first close it clears nothing. Keeps the running shift''s rows, running sessions, the ledger journal, accounts with their balances and money movements, hardware inventory and history, and all configuration.';
GO
