-- The ledger the database keeps by itself: sessions whose time is up are
-- stopped by it, money never lands in a closed shift, usage and print jobs
-- are charged once and where they happened, and every money event outside
-- the tariff is in an append-only journal.

\ir setup.sql

CALL chk.signature('"SessionsStopOverdue"(timestamp without time zone)', 'now timestamp without time zone',
                   'TABLE("idSessions" integer, "idComp" integer, cost numeric, refund numeric)');

-- The checks below start after the setup's close, in a club day of today,
-- at a tariff of 20 an hour that rounds time to 5 minutes and money to 0.5.
DELETE FROM shifts;
INSERT INTO tarifs (id, name, internet, calctraffic, roundtime, roundmoney, sortorder, isdelete) VALUES
    (907, 'Ledger', 0, 0, 300, 0.5, 3, 0);
INSERT INTO tarifsvariants (id, idtarifs, name, start, stop, cost, ispacket, daysofweek, condition) VALUES
    (907, 907, 'All day', '00:00', '00:00', 20, 0, '1234567', ''),
    (908, 907, 'Whole day', '00:00', '00:00', 50, 1, '1234567', '');
UPDATE registry SET value = '5' WHERE key = 'StartMoneyMinimum';
UPDATE registry SET value = '30' WHERE key = 'printers\DefaultPrinter';

-- Sessions whose end passed while no desk was there: an account's session
-- paid 30 for an hour at 20 an hour gets 10 back, a guest's post-paid half
-- hour owes 10, a guest's prepaid hour with two pages costs its time and the
-- pages; a session still running is left alone.
DO $$
DECLARE
    v_account   integer;
    v_post      integer;
    v_guest     integer;
    v_running   integer;
    v_part      integer;
    v_got       text;
    v_balance   numeric;
BEGIN
    CALL chk.act_as('staff');
    SELECT g."idSessions" INTO v_account FROM "SessionsGo"(901, 911, 907, 0, 0, 0, 30, '',
        localtimestamp(0) - interval '70 minutes', localtimestamp(0) - interval '10 minutes', 30, 0, 0) g;
    SELECT g."idSessions" INTO v_post FROM "SessionsGo"(0, 912, 907, 1, 0, 0, 0, '',
        localtimestamp(0) - interval '40 minutes', localtimestamp(0) - interval '10 minutes', 0, 0, 0) g;
    SELECT g."idSessions", g."idSessionsAdd" INTO v_guest, v_part FROM "SessionsGo"(0, 913, 907, 0, 0, 0, 80, '',
        localtimestamp(0) - interval '65 minutes', localtimestamp(0) - interval '5 minutes', 80, 0, 0) g;
    PERFORM "SessionsUpdate"(v_guest, 0, 2, v_part, localtimestamp(0) - interval '5 minutes');
    SELECT g."idSessions" INTO v_running FROM "SessionsGo"(0, 914, 907, 0, 0, 0, 20, '',
        localtimestamp(0) - interval '5 minutes', localtimestamp(0) + interval '55 minutes', 20, 0, 0) g;
    RESET SESSION AUTHORIZATION;
    SELECT balance INTO v_balance FROM accounts WHERE id = 901;

    CALL chk.act_as('staff');
    SELECT string_agg(format('%s %s %s', o."idComp", o.cost, o.refund), ' | ' ORDER BY o."idComp") INTO v_got
      FROM "SessionsStopOverdue"(localtimestamp(0)) o;
    RESET SESSION AUTHORIZATION;
    IF v_got IS DISTINCT FROM '911 20.0000 10.0000 | 912 10.0000 0 | 913 80.0000 0.0000' THEN
        RAISE EXCEPTION 'FAIL: the overdue sessions were stopped as %', v_got;
    END IF;
    IF (SELECT balance FROM accounts WHERE id = 901) <> v_balance + 10
       OR (SELECT count(*) FROM accountsmoney m WHERE m.idsessions = v_account AND m.kind = 'refund') <> 1 THEN
        RAISE EXCEPTION 'FAIL: the account did not get its unused money back';
    END IF;
    IF (SELECT string_agg(format('%s %s %s %s', s.id = v_post, s.stopped, s.autostop, s.owed), ' | ' ORDER BY s.id)
          FROM sessions s WHERE s.id IN (v_account, v_post, v_guest, v_running))
       IS DISTINCT FROM 'f 1 1 0 | t 1 1 1 | f 1 1 0 | f 0 0 0' THEN
        RAISE EXCEPTION 'FAIL: the wrong sessions were stopped, or the post-paid one is not owed';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM ledgerjournal j WHERE j.kind = 'owed' AND j.idsessions = v_post AND j.amount = 10) THEN
        RAISE EXCEPTION 'FAIL: the owed post-paid session is not in the journal';
    END IF;
    -- the cost owed is no cash in the till
    IF (SELECT sum(c.summa) FROM zk_report_cash('2000-01-01', '2100-01-01') c WHERE c.idcomputers = 912) <> 0 THEN
        RAISE EXCEPTION 'FAIL: a post-paid cost nobody took counts as cash';
    END IF;
    -- a second desk finds nothing left to stop, and a logon stops what is due as well
    CALL chk.act_as('tech');
    IF EXISTS (SELECT 1 FROM "SessionsStopOverdue"(localtimestamp(0))) THEN
        RAISE EXCEPTION 'FAIL: a session was stopped twice';
    END IF;
    RESET SESSION AUTHORIZATION;
    UPDATE sessionsadd SET stop = localtimestamp(0) - interval '1 second' WHERE idsessions = v_running;
    UPDATE sessions SET stop = localtimestamp(0) - interval '1 second' WHERE id = v_running;
    CALL chk.act_as('boss');
    PERFORM "OnInitDatabase"();
    RESET SESSION AUTHORIZATION;
    IF (SELECT stopped FROM sessions WHERE id = v_running) <> 1 THEN
        RAISE EXCEPTION 'FAIL: a logon left an ended session running';
    END IF;
    CALL chk.sessions_agree_with_parts();
    CALL chk.balances_agree_with_movements();
END
$$;
-- a desk's clock far from the database's would end sessions before their time
UPDATE registry SET value = '5' WHERE key = 'MomentToleranceMinutes';
CALL chk.expect('staff', $$SELECT * FROM "SessionsStopOverdue"(localtimestamp + interval '1 hour')$$, 'ZK002');

-- Usage: SessionsUpdate needs the right to sell time, records each charge
-- and never moves the planned stop later than the money bought. Traffic
-- costs nothing here and a page 1.
UPDATE registry SET value = '0' WHERE key = 'TrafficCost';
UPDATE registry SET value = '1' WHERE key = 'printers\DefaultPrinter';
DO $$
DECLARE
    v_session integer;
    v_part    integer;
BEGIN
    CALL chk.act_as('staff');
    SELECT g."idSessions", g."idSessionsAdd" INTO v_session, v_part FROM "SessionsGo"(0, 915, 907, 0, 0, 0, 20, '',
        localtimestamp(0), localtimestamp(0) + interval '1 hour', 20, 0, 0) g;
    PERFORM "SessionsUpdate"(v_session, 5000000000, 1, v_part, '2099-01-01');
    RESET SESSION AUTHORIZATION;
    IF (SELECT stop FROM sessions WHERE id = v_session) <> localtimestamp(0) + interval '1 hour'
       OR (SELECT stop FROM sessionsadd WHERE id = v_part) <> localtimestamp(0) + interval '1 hour' THEN
        RAISE EXCEPTION 'FAIL: SessionsUpdate moved a paid stop later';
    END IF;
    IF (SELECT format('%s %s', sum(u.traffic), sum(u.printed)) FROM sessionsusage u WHERE u.idsessions = v_session)
       <> '5000000000 1' THEN
        RAISE EXCEPTION 'FAIL: the usage charged is not on record';
    END IF;
    CALL chk.let('usage_session', v_session::text);
    CALL chk.let('usage_part', v_part::text);
END
$$;
CALL chk.expect('staff', $$SELECT "SessionsUpdate"(<usage_session>, 0, 0, <usage_part>, localtimestamp)$$, '42501',
                '{fnCompStart}');

-- The database prices what the desk sends: 20 buys an hour, not two; the
-- day's packet costs 50 and lasts the day; 40 in all buys two hours.
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 913, 907, 0, 0, 0, 20, '', localtimestamp(0),
                          localtimestamp(0) + interval '61 minutes', 20, 0, 0)$$, 'ZK004');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 913, 907, 0, 0, 0, 49.99, '', date_trunc('day', localtimestamp),
                          date_trunc('day', localtimestamp) + interval '1 day', 49.99, 908, 0)$$, 'ZK004');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 913, 907, 0, 0, 0, 50, '', date_trunc('day', localtimestamp),
                          date_trunc('day', localtimestamp) + interval '25 hours', 50, 908, 0)$$, 'ZK004');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 913, 907, 0, 0, 0, 50, '', date_trunc('day', localtimestamp),
                          date_trunc('day', localtimestamp) + interval '1 day', 50, 908, 0)$$, '00000');
CALL chk.expect('staff', $$SELECT "SessionsAddMoney"(<usage_session>, <usage_part>, localtimestamp(0) + interval '121 minutes',
                          20, localtimestamp)$$, 'ZK004');
CALL chk.expect('boss', $$SELECT "SessionsUpdate"(<usage_session>, 0, 0, <usage_part>, localtimestamp)$$, '42501');

-- Repairs and free minutes take no money and are on record; a repair
-- needs its own right and its reason.
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 916, 0, 0, 0, 0, 0, '', localtimestamp(0),
                          localtimestamp(0) + interval '1 minute', 0, 0, 0)$$, '00000');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 916, 0, 0, 0, 0, 0, '', localtimestamp(0) + interval '2 minutes',
                          localtimestamp(0) + interval '3 minutes', 0, 0, 0)$$, '42501', '{fnRemont1}');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 918, 0, 0, 0, 0, 0, ' ', localtimestamp(0),
                          localtimestamp(0) + interval '6 hours', 0, 0, 0)$$, '22023');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 918, 0, 0, 0, 0, 5, 'fan', localtimestamp(0),
                          localtimestamp(0) + interval '6 hours', 5, 0, 0)$$, '22023');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 918, 0, 0, 0, 0, 0, 'fan', localtimestamp(0),
                          localtimestamp(0) + interval '6 hours', 0, 0, 0)$$, '42501', '{fnRemontLong}');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 918, 0, 0, 0, 0, 0, 'fan', localtimestamp(0),
                          localtimestamp(0) + interval '6 hours', 0, 0, 0)$$, '00000');
DO $$
BEGIN
    IF (SELECT string_agg(j.kind || ' ' || c.number, ', ' ORDER BY j.id)
          FROM ledgerjournal j JOIN computers c ON c.id = j.idcomputers
         WHERE j.kind IN ('free_minute', 'repair')) IS DISTINCT FROM 'free_minute 16, repair 18' THEN
        RAISE EXCEPTION 'FAIL: repairs and free minutes are not on record';
    END IF;
END
$$;

-- An early stop and a move are on record with the money given back.
CALL chk.expect('staff', $$SELECT "SessionsMoveComps"(<usage_part>, 914)$$, '00000');
DO $$
DECLARE
    v_part integer;
BEGIN
    SELECT a.id INTO v_part FROM sessionsadd a
     WHERE a.idsessions = chk.value('usage_session')::integer AND a.closed = 0;
    CALL chk.let('usage_now', v_part::text);
END
$$;
-- five minutes at least (the club's minimum of 5) and a page: 6, no less
CALL chk.expect('staff', $$SELECT "SessionsStopIt"(<usage_now>, localtimestamp(0), 5.99, 0)$$, 'ZK004');
CALL chk.expect('staff', $$SELECT "SessionsStopIt"(<usage_now>, localtimestamp(0), 6, 0)$$, '00000');
DO $$
BEGIN
    IF (SELECT string_agg(j.kind || ' ' || j.amount, ', ' ORDER BY j.id) FROM ledgerjournal j
         WHERE j.idsessions = chk.value('usage_session')::integer) IS DISTINCT FROM 'move 0.0000, early_stop 14.0000' THEN
        RAISE EXCEPTION 'FAIL: the move and the early stop are not on record';
    END IF;
END
$$;

-- Corrections are the management's, and on record.
CALL chk.expect('staff', $$SELECT "AccountsCorrection"(901, 5, 'mistake')$$, '42501');
CALL chk.expect('boss', $$SELECT "AccountsCorrection"(901, 0, 'mistake')$$, '22023');
CALL chk.expect('boss', $$SELECT "AccountsCorrection"(901, 'NaN', 'mistake')$$, '22023');
CALL chk.expect('boss', $$SELECT "AccountsCorrection"(901, -5, ' ')$$, '22023');
CALL chk.expect('boss', $$SELECT "AccountsCorrection"(901, -5, 'paid in twice')$$, '00000');
CALL chk.expect('boss', $$SELECT "AccountsCorrection"(902, 5, 'gone')$$, 'P0002');
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM ledgerjournal j WHERE j.kind = 'correction' AND j.amount = -5 AND j.idclients = 901
                      AND j.detail = 'paid in twice')
       OR NOT EXISTS (SELECT 1 FROM accountsmoney m WHERE m.kind = 'correction' AND m.summa = -5) THEN
        RAISE EXCEPTION 'FAIL: the correction is not on record';
    END IF;
    CALL chk.balances_agree_with_movements();
END
$$;

-- No money in a closed shift: right after a close, a sale, a top-up or an
-- early stop dated inside the clock's tolerance but before the close is
-- refused, for the management as well.
INSERT INTO shifts (moment, summa, operator)
SELECT localtimestamp(0) - interval '1 minute', 0, u.id FROM users u WHERE u.name = chk.value('staff');
CALL chk.expect('staff', $$SELECT "AccountsMoneyPay"(901, 10, localtimestamp - interval '2 minutes')$$, 'ZK003');
CALL chk.expect('boss', $$SELECT "AccountsMoneyPay"(901, 10, '2020-01-01')$$, 'ZK003');
CALL chk.expect('staff', $$SELECT "AccountsMoneyPay"(901, 10, localtimestamp)$$, '00000');
-- in the close's own second, money comes after the close and counts in the new shift
CALL chk.expect('staff', $$SELECT "AccountsMoneyPay"(901, 7, localtimestamp(0) - interval '1 minute')$$, '00000');
DO $$
BEGIN
    IF (SELECT m.moment FROM accountsmoney m WHERE m.summa = 7) <> localtimestamp(0) - interval '59 seconds' THEN
        RAISE EXCEPTION 'FAIL: money of the close''s second was not counted after the close';
    END IF;
END
$$;
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 915, 907, 0, 0, 0, 20, '', localtimestamp(0) - interval '2 minutes',
                          localtimestamp(0) + interval '58 minutes', 20, 0, 0)$$, 'ZK003');

-- The journal is append-only, for its owner too.
DO $$
BEGIN
    SET LOCAL ROLE zk_owner;
    BEGIN
        UPDATE ledgerjournal SET amount = 0;
        RAISE EXCEPTION 'FAIL: a journal row was changed';
    EXCEPTION WHEN insufficient_privilege THEN
        NULL;
    END;
    BEGIN
        DELETE FROM ledgerjournal;
        RAISE EXCEPTION 'FAIL: a journal row was deleted';
    EXCEPTION WHEN insufficient_privilege THEN
        NULL;
    END;
    RESET ROLE;
END
$$;

-- The period report lists the journal by operator; only the management reads it.
CALL chk.expect('staff', $$SELECT * FROM "spzk_repJournal"('2000-01-01', '2100-01-01')$$, '42501');
DO $$
DECLARE
    v_kinds text;
    v_staff text := chk.value('staff');
BEGIN
    CALL chk.act_as('boss');
    SELECT string_agg(format('%s %s %s %s', r.section, r.kind, r.count, r.amount), ',') INTO v_kinds
      FROM "spzk_repJournal"('2000-01-01', '2100-01-01', v_staff) r;
    RESET SESSION AUTHORIZATION;
    IF v_kinds IS DISTINCT FROM 'sum early_stop 1 14.0000,sum free_minute 1 0.0000,sum move 1 0.0000,'
                                'sum owed 1 10.0000,sum repair 1 0.0000,row owed 1 10.0000,'
                                'row free_minute 1 0.0000,row repair 1 0.0000,row move 1 0.0000,'
                                'row early_stop 1 14.0000' THEN
        RAISE EXCEPTION 'FAIL: the journal of the operator reads %', v_kinds;
    END IF;
END
$$;

ROLLBACK;
