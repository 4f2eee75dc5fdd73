-- Clearing the statistics.

CREATE OR REPLACE FUNCTION "ClearStatistics"()
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_now     timestamp(0) without time zone := localtimestamp(0);
    v_scanned text;
BEGIN
    PERFORM zk_require_right('fnClearStatistics');

    -- finished sessions with their parts (sessionsadd cascades); account
    -- movements keep their money and only forget the session
    DELETE FROM sessions s WHERE s.stopped = 1;

    DELETE FROM logs;
    DELETE FROM journalop;
    -- the last close stays: it is where the running shift began
    DELETE FROM shifts s WHERE s.id <> (SELECT l.id FROM shifts l ORDER BY l.moment DESC, l.id DESC LIMIT 1);
    DELETE FROM servicessold;
    DELETE FROM uncontrolclub;
    -- a computer that is silent right now keeps its period, so that its
    -- state stays right for a manager's server
    DELETE FROM uncontrolcomp u WHERE u.stop < v_now - interval '15 seconds';

    -- print jobs the printer scan has not charged yet are still owed
    SELECT r.value INTO v_scanned FROM registry r WHERE r.key = 'PrinterScanId';
    IF v_scanned ~ '^[0-9]{1,9}$' THEN
        DELETE FROM printlog p WHERE p.id <= v_scanned::integer;
    END IF;
END
$$;
COMMENT ON FUNCTION "ClearStatistics"() IS
    'Requires fnClearStatistics. Deletes the history: finished sessions and their parts, the log, the operators'' journal, shift closes but the last (where the running shift began), goods sales, uncontrolled periods (except a computer''s period still going) and the print jobs already charged. Keeps running sessions, accounts with their balances and money movements, hardware inventory and history, and all configuration.';
GO
