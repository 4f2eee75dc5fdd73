-- Money and sessions are booked at the moment they happen: a staff or
-- technical login cannot date them away from the database's clock, and the
-- database notes its own time beside every moment given.

\ir setup.sql

UPDATE registry SET value = '5' WHERE key = 'MomentToleranceMinutes';
INSERT INTO accounts (id, name, isenabled, isblocked) VALUES (961, 'chk clock', true, false);

-- Paying in and back: within five minutes of the clock, or by management.
CALL chk.expect('staff', $$SELECT "AccountsMoneyPay"(961, 200, localtimestamp - interval '4 minutes')$$, '00000');
CALL chk.expect('staff', $$SELECT "AccountsMoneyPay"(961, 50, localtimestamp - interval '6 minutes')$$, 'ZK002');
CALL chk.expect('tech', $$SELECT "AccountsMoneyPay"(961, 50, localtimestamp + interval '1 day')$$, 'ZK002');
-- paying back is the management's alone, whose moments are taken as they come
CALL chk.expect('staff', $$SELECT "AccountsMoneyReturn"(961, 5, '2001-01-01 10:00')$$, '42501');
CALL chk.expect('boss', $$SELECT "AccountsMoneyReturn"(961, 5, localtimestamp - interval '3 days')$$, '00000');

-- Starting: a session starts now; a packet may have begun before it was
-- sold but must still run.
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 911, 901, 0, 0, 0, 10, 'late', localtimestamp - interval '1 hour', localtimestamp + interval '1 hour', 10, 0, 0)$$, 'ZK002');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 911, 0, 0, 0, 0, 0, 'early repair', localtimestamp + interval '10 minutes', localtimestamp + interval '20 minutes', 0, 0, 0)$$, 'ZK002');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 911, 901, 0, 0, 0, 100, 'old packet', localtimestamp - interval '9 hours', localtimestamp - interval '1 hour', 100, 903, 0)$$, 'ZK002');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(961, 911, 901, 0, 0, 0, 100, 'packet', localtimestamp - interval '3 hours', localtimestamp + interval '5 hours', 100, 903, 0)$$, '00000');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 912, 901, 0, 0, 0, 10, 'now', localtimestamp - interval '30 seconds', localtimestamp + interval '1 hour', 10, 0, 0)$$, '00000');
-- A packet is one of the tariff's packets: a number made up, another tariff's
-- or a variant sold by the hour is no packet.
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 913, 901, 0, 0, 0, 100, 'made up', localtimestamp(0), localtimestamp(0) + interval '1 hour', 100, 999, 0)$$, '22023');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 913, 901, 0, 0, 0, 100, 'by the hour', localtimestamp(0), localtimestamp(0) + interval '1 hour', 100, 901, 0)$$, '22023');
CALL chk.expect('staff', $$SELECT * FROM "SessionsGo"(0, 913, 902, 0, 0, 0, 100, 'other tariff', localtimestamp(0), localtimestamp(0) + interval '1 hour', 100, 903, 0)$$, '22023');
DO $$
DECLARE
    v_session integer;
    v_packet  integer;
    v_part    integer;
BEGIN
    SELECT a.id INTO v_packet FROM sessionsadd a JOIN sessions s ON s.id = a.idsessions
     WHERE s.description = 'packet';
    SELECT s.id, a.id INTO v_session, v_part FROM sessionsadd a JOIN sessions s ON s.id = a.idsessions
     WHERE s.description = 'now';
    CALL chk.let('partPacket', v_packet::text);
    CALL chk.let('sessionNow', v_session::text);
    CALL chk.let('partNow', v_part::text);
END
$$;

-- Adding money happens now.
CALL chk.expect('staff', $$SELECT "SessionsAddMoney"(<sessionNow>, <partNow>, localtimestamp + interval '2 hours', 5, localtimestamp - interval '20 minutes')$$, 'ZK002');
CALL chk.expect('staff', $$SELECT "SessionsAddMoney"(<sessionNow>, <partNow>, localtimestamp + interval '2 hours', 5, localtimestamp)$$, '00000');
DO $$
DECLARE
    v_part integer;
BEGIN
    SELECT a.id INTO v_part FROM sessionsadd a
     WHERE a.idsessions = chk.value('sessionNow')::integer AND a.closed = 0;
    CALL chk.let('partNow', v_part::text);
END
$$;

-- Stopping early happens now; a session that ran its planned time ends
-- there however late it is closed.
CALL chk.expect('staff', $$SELECT "SessionsStopIt"(<partPacket>, localtimestamp - interval '2 hours', 0)$$, 'ZK002');
CALL chk.expect('staff', $$SELECT "SessionsStopIt"(<partNow>, localtimestamp + interval '30 minutes', 0)$$, 'ZK002');
CALL chk.expect('staff', $$SELECT "SessionsStopIt"(<partNow>, localtimestamp, 10)$$, '00000');
INSERT INTO sessions (id, idcomputers, idtarifs, start, stop, payed, operator, description)
    SELECT 969, 913, 901, localtimestamp(0) - interval '3 hours', localtimestamp(0) - interval '2 hours', 60, u.id, 'ran out'
      FROM users u WHERE u.name = chk.value('staff');
INSERT INTO sessionsadd (id, idsessions, idcomputers, start, stop, money, moment, operator)
    SELECT 969, 969, 913, s.start, s.stop, 60, s.start, s.operator FROM sessions s WHERE s.id = 969;
CALL chk.expect('tech', $$SELECT "SessionsStopIt"(969, localtimestamp, 60, 1)$$, '00000');

-- What was written carries the database's time beside its own moment.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM accountsmoney m WHERE m.idaccounts = 961 AND m.recorded <> localtimestamp(0))
       OR (SELECT count(*) FROM accountsmoney m WHERE m.idaccounts = 961) <> 3
       OR EXISTS (SELECT 1 FROM sessions s WHERE s.description IN ('packet', 'now') AND s.recorded <> localtimestamp(0))
       OR EXISTS (SELECT 1 FROM sessionsadd a JOIN sessions s ON s.id = a.idsessions
                   WHERE s.description IN ('packet', 'now') AND a.recorded <> localtimestamp(0)) THEN
        RAISE EXCEPTION 'FAIL: a row without the database''s time of writing';
    END IF;
    IF (SELECT s.stoprecorded FROM sessions s WHERE s.description = 'now') <> localtimestamp(0)
       OR (SELECT s.stop FROM sessions s WHERE s.id = 969) <> localtimestamp(0) - interval '2 hours'
       OR (SELECT s.stoprecorded FROM sessions s WHERE s.id = 969) <> localtimestamp(0)
       OR (SELECT s.stoprecorded FROM sessions s WHERE s.description = 'packet') IS NOT NULL THEN
        RAISE EXCEPTION 'FAIL: a stop without its database time, or a late automatic stop moved';
    END IF;
END
$$;
CALL chk.sessions_agree_with_parts();
CALL chk.balances_agree_with_movements();

-- Uncontrolled time: a staff desk marks its own moments, so a far one cannot
-- erase the club's unwatched time or invent some.
CALL chk.expect('staff', $$SELECT "UnControlClubTimer"('2099-01-01')$$, 'ZK002');
CALL chk.expect('staff', $$SELECT "UnControlClubStart"(localtimestamp - interval '1 day')$$, 'ZK002');
CALL chk.expect('staff', $$SELECT "UnControlCompStart"(901, localtimestamp + interval '1 hour')$$, 'ZK002');
CALL chk.expect('staff', $$SELECT "UnControlCompTimer"(901, '2001-01-01')$$, 'ZK002');
CALL chk.expect('staff', $$SELECT "UnControlClubTimer"(localtimestamp)$$, '00000');
CALL chk.expect('staff', $$SELECT "UnControlCompTimer"(901, localtimestamp - interval '1 minute')$$, '00000');

ROLLBACK;
