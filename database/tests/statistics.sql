-- Clearing the statistics: only the management may, and it keeps what still
-- runs, what is still owed and the configuration.

\ir setup.sql

CALL chk.expect('staff', $$SELECT "ClearStatistics"()$$, '42501');
CALL chk.expect('tech', $$SELECT "ClearStatistics"()$$, '42501');

-- Nothing is cleared before a shift was ever closed.
CREATE TEMP TABLE saved_shifts AS SELECT * FROM shifts;
DELETE FROM shifts;
CALL chk.expect('boss', $$SELECT "ClearStatistics"()$$, '00000');
DO $$
BEGIN
    IF (SELECT count(*) FROM sessions) <> 2 OR NOT EXISTS (SELECT 1 FROM logs) THEN
        RAISE EXCEPTION 'FAIL: statistics were cleared that no close accounted for';
    END IF;
END
$$;
INSERT INTO shifts SELECT * FROM saved_shifts;

-- The last close is after the setup's rows of 2030; a sale of 2031 belongs
-- to the running shift. The printer scan has charged jobs 1 to 3 and job 4
-- is still owed; the club and its computers have old uncontrolled periods,
-- and computer 2 is silent right now; a logon has written the operators'
-- journal.
INSERT INTO shifts (moment, summa, operator) SELECT '2030-06-01', 0, u.id FROM users u WHERE u.name = chk.value('boss');
INSERT INTO servicesbase (id, name, price) VALUES (961, 'kept', 1);
INSERT INTO servicessold (idservicesbase, name, price, count, summa, moment, operator)
SELECT 961, 'kept', 1, 1, 1, '2031-01-01', u.id FROM users u WHERE u.name = chk.value('staff');
UPDATE registry SET value = '3' WHERE key = 'PrinterScanId';
INSERT INTO printlog (id, ip, ppages) VALUES (4, '10.0.0.2', 1);
INSERT INTO uncontrolclub (start, stop) VALUES ('2020-01-01 09:00:10', '2020-01-01 09:30:00');
INSERT INTO uncontrolcomp (idcomputers, start, stop) VALUES
    (901, '2020-01-01 10:00:00', '2020-01-01 10:00:10'),
    (902, '2020-01-01 10:00:00', '2020-01-01 10:00:00'),
    (902, localtimestamp(0) - interval '1 minute', localtimestamp(0));
DO $$
DECLARE
    v_configuration text;
    v_accounts      text;
BEGIN
    CALL chk.act_as('staff');
    PERFORM "OnInitDatabase"();
    RESET SESSION AUTHORIZATION;
    IF NOT EXISTS (SELECT 1 FROM journalop) THEN
        RAISE EXCEPTION 'FAIL: OnInitDatabase wrote no journal row';
    END IF;
    SELECT concat_ws(' / ', (SELECT string_agg(ROW(r.*)::text, ' ' ORDER BY r.key) FROM registry r),
                     (SELECT string_agg(ROW(k.*)::text, ' ' ORDER BY k.id) FROM computers k),
                     (SELECT string_agg(ROW(t.*)::text, ' ' ORDER BY t.id) FROM tarifs t),
                     (SELECT string_agg(ROW(f.*)::text, ' ' ORDER BY f.id) FROM functions f))
      INTO v_configuration;
    SELECT concat_ws(' / ', (SELECT string_agg(ROW(a.*)::text, ' ' ORDER BY a.id) FROM accounts a),
                     (SELECT string_agg(ROW(m.id, m.summa, m.balance)::text, ' ' ORDER BY m.id) FROM accountsmoney m))
      INTO v_accounts;

    CALL chk.act_as('boss');
    PERFORM "ClearStatistics"();
    RESET SESSION AUTHORIZATION;
    IF (SELECT array_agg(id ORDER BY id) FROM sessions) IS DISTINCT FROM ARRAY[901]
       OR (SELECT count(*) FROM sessionsadd) <> 1
       OR EXISTS (SELECT 1 FROM logs) OR (SELECT count(*) FROM shifts) <> 1  -- the running shift's start
       OR EXISTS (SELECT 1 FROM journalop) OR EXISTS (SELECT 1 FROM uncontrolclub)
       OR (SELECT array_agg(id ORDER BY id) FROM printlog) IS DISTINCT FROM ARRAY[4]
       OR (SELECT array_agg(idcomputers) FROM uncontrolcomp) IS DISTINCT FROM ARRAY[902]
       OR (SELECT array_agg(name) FROM servicessold) IS DISTINCT FROM ARRAY['kept'] THEN
        RAISE EXCEPTION 'FAIL: ClearStatistics deleted the wrong rows';
    END IF;
    IF (SELECT count(*) FROM ledgerjournal j WHERE j.kind = 'statistics_cleared') <> 2 THEN
        RAISE EXCEPTION 'FAIL: the clearing is not in the ledger journal';
    END IF;
    IF v_configuration IS DISTINCT FROM
           concat_ws(' / ', (SELECT string_agg(ROW(r.*)::text, ' ' ORDER BY r.key) FROM registry r),
                     (SELECT string_agg(ROW(k.*)::text, ' ' ORDER BY k.id) FROM computers k),
                     (SELECT string_agg(ROW(t.*)::text, ' ' ORDER BY t.id) FROM tarifs t),
                     (SELECT string_agg(ROW(f.*)::text, ' ' ORDER BY f.id) FROM functions f)) THEN
        RAISE EXCEPTION 'FAIL: ClearStatistics touched the configuration';
    END IF;
    IF v_accounts IS DISTINCT FROM
           concat_ws(' / ', (SELECT string_agg(ROW(a.*)::text, ' ' ORDER BY a.id) FROM accounts a),
                     (SELECT string_agg(ROW(m.id, m.summa, m.balance)::text, ' ' ORDER BY m.id) FROM accountsmoney m)) THEN
        RAISE EXCEPTION 'FAIL: ClearStatistics touched the accounts or their money';
    END IF;
END
$$;

ROLLBACK;
