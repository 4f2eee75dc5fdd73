-- The shift: its figures add up from the database's own rows, a close
-- records the cash the database counts, once, and the journal lists it.

\ir setup.sql

CALL chk.signature('"ReportCurrent"(timestamp)', '"NewShiftPoint" timestamp without time zone',
                   'TABLE("time" numeric, service numeric, traffic bigint, printed bigint, "LastShiftPoint" timestamp without time zone, accountspay numeric, accountsreturn numeric, cents bigint)');
CALL chk.signature('"ReportCurrentInsert"(timestamp, numeric, text, timestamp)',
                   'moment timestamp without time zone, summa numeric, comment text, "ShiftPoint" timestamp without time zone DEFAULT NULL::timestamp without time zone',
                   'void');
CALL chk.signature('"JournalOpSelect"()', '', 'TABLE(operator text, moment timestamp without time zone)');

-- Who may read and close. The management holds fnRemoteControl and only
-- looks; the rights in the last column are taken from staff and technical
-- staff for that one call.
CALL chk.expect('stranger', $$SELECT * FROM "ReportCurrent"('2041-01-01')$$, '42501');
CALL chk.expect('staff', $$SELECT * FROM "ReportCurrent"('2041-01-01')$$, '42501', '{fnCurrentReport}');
CALL chk.expect('boss', $$SELECT * FROM "ReportCurrent"('2041-01-01')$$, '00000');
CALL chk.expect('boss', $$SELECT "ReportCurrentInsert"('2041-01-01', 20, '')$$, '42501');
CALL chk.expect('staff', $$SELECT "ReportCurrentInsert"('2041-01-01', 20, '')$$, '42501', '{fnCurrentReport}');
CALL chk.expect('tech', $$SELECT * FROM "JournalOpSelect"()$$, '42501', '{fnCurrentReport}');
CALL chk.expect('staff', $$SELECT * FROM "ReportCurrent"(NULL)$$, '22004');
CALL chk.expect('staff', $$SELECT "ReportCurrentInsert"('2041-01-01', NULL, '')$$, '22004');
CALL chk.expect('staff', $$SELECT "ReportCurrentInsert"('2041-01-01', 20, repeat('x', 1001))$$, '22023');
CALL chk.expect('staff', $$SELECT "ReportCurrentInsert"('2041-01-01', 'NaN', '')$$, '22023');  -- NaN equals NaN: never a sum handed over

-- The setup's rows since its close at 2000-01-01: the parts of two sessions
-- of the repair tariff 0 (10 each), which take no cash however they were
-- written. A wrong sum is refused; the right one closes the shift, once.
CALL chk.expect('staff', $$SELECT "ReportCurrentInsert"('2041-01-01', 20, 'x')$$, '40001');
CALL chk.expect('staff', $$SELECT "ReportCurrentInsert"('2041-01-01', 0, 'x', '2031-01-01')$$, '55000');
CALL chk.expect('staff', $$SELECT "ReportCurrentInsert"('2041-01-01', 0.004, 'first', '2000-01-01')$$, '00000');
CALL chk.expect('tech', $$SELECT "ReportCurrentInsert"('2041-01-01', 0, 'again')$$, '55000');
CALL chk.expect('tech', $$SELECT "ReportCurrentInsert"('2040-12-31', 0, 'earlier')$$, '55000');
-- the second desk read the report before the first desk closed
CALL chk.expect('tech', $$SELECT "ReportCurrentInsert"('2041-01-01 00:00:05', 0, 'late', '2000-01-01')$$, '55000');

-- A day at the desk: a guest pays 30, adds 10 and gets 15 back at the stop
-- (with 3.5 MB of traffic and 2 pages in its cost); a customer's session
-- paid from his account moves no cash; 50 is paid onto the account and 20
-- back; two pieces of goods at 2.5.
INSERT INTO accounts (id, name, isenabled) VALUES (981, 'chk shift', true);
INSERT INTO servicesbase (id, name, price) VALUES (951, 'chk tea', 2.5);
DO $$
DECLARE
    v_s  integer;
    v_p  integer;
    v_got text;
BEGIN
    CALL chk.act_as('staff');
    SELECT g."idSessions", g."idSessionsAdd" INTO v_s, v_p
      FROM "SessionsGo"(0, 911, 901, 0, 3500000, 2, 30, 'guest', '2041-01-01 10:00', '2041-01-01 11:00', 30, 0, 0) g;
    PERFORM "SessionsAddMoney"(v_s, v_p, '2041-01-01 11:20', 10, '2041-01-01 10:30');
    RESET SESSION AUTHORIZATION;
    SELECT p.id INTO v_p FROM sessionsadd p WHERE p.idsessions = v_s AND p.closed = 0;
    CALL chk.act_as('staff');
    PERFORM "SessionsStopIt"(v_p, '2041-01-01 10:45', 25);
    PERFORM "AccountsMoneyPay"(981, 50, '2041-01-01 10:50');
    SELECT g."idSessions", g."idSessionsAdd" INTO v_s, v_p
      FROM "SessionsGo"(981, 912, 901, 0, 0, 0, 20, 'customer', '2041-01-01 11:00', '2041-01-01 12:00', 20, 0, 0) g;
    PERFORM "SessionsStopIt"(v_p, '2041-01-01 11:30', 10);
    PERFORM "ServiceToSell"('chk tea', 2, '2041-01-01 11:40', 2.5);
    RESET SESSION AUTHORIZATION;
    CALL chk.act_as('boss');
    PERFORM "AccountsMoneyReturn"(981, 20, '2041-01-01 11:50');
    SELECT ROW(r.*)::text INTO v_got FROM "ReportCurrent"('2041-01-01 12:00') r;
    RESET SESSION AUTHORIZATION;
    -- The traffic and pages were charged by the database's clock, today,
    -- long before this day in 2041: they belong to the shift open today.
    IF v_got IS DISTINCT FROM ROW(25.0000, 5.0000, 0::bigint, 0::bigint, '2041-01-01 00:00'::timestamp,
                                  50.0000, 20.0000, 6000::bigint)::text THEN
        RAISE EXCEPTION 'FAIL: the day''s shift figures are %', v_got;
    END IF;
    IF (SELECT format('%s %s', sum(u.traffic), sum(u.printed)) FROM sessionsusage u) <> '3500000 2' THEN
        RAISE EXCEPTION 'FAIL: the usage the guest started with is not on record';
    END IF;
    -- a moment inside the day sees only what came before it
    CALL chk.act_as('staff');
    SELECT ROW(r.*)::text INTO v_got FROM "ReportCurrent"('2041-01-01 10:45') r;
    RESET SESSION AUTHORIZATION;
    IF v_got IS DISTINCT FROM ROW(25.0000, 0, 0::bigint, 0::bigint, '2041-01-01 00:00'::timestamp, 0, 0,
                                  2500::bigint)::text THEN
        RAISE EXCEPTION 'FAIL: the figures at 10:45 are %', v_got;
    END IF;
END
$$;
-- cash on hand: 25 + 5 + 50 - 20
CALL chk.expect('staff', $$SELECT "ReportCurrentInsert"('2041-01-01 12:00', 59.99, '')$$, '40001');
CALL chk.expect('tech', $$SELECT "ReportCurrentInsert"('2041-01-01 12:00', 60, E'it''s\r\n')$$, '00000');
DO $$
DECLARE
    v_got  text;
    v_list text[];
BEGIN
    SELECT string_agg(format('%s %s %s', s.moment, s.summa, s.comment), ' | ' ORDER BY s.moment) INTO v_got
      FROM shifts s WHERE s.moment > '2040-01-01';
    IF v_got IS DISTINCT FROM E'2041-01-01 00:00:00 0.0000 first | 2041-01-01 12:00:00 60.0000 it''s\r\n' THEN
        RAISE EXCEPTION 'FAIL: the closes are %', v_got;
    END IF;
    CALL chk.act_as('staff');
    SELECT array_agg(j.operator || ' ' || j.moment ORDER BY j.n) INTO v_list
      FROM "JournalOpSelect"() WITH ORDINALITY AS j (operator, moment, n);
    RESET SESSION AUTHORIZATION;
    IF v_list IS DISTINCT FROM ARRAY[chk.value('tech') || ' 2041-01-01 12:00:00',
                                     chk.value('staff') || ' 2041-01-01 00:00:00'] THEN
        RAISE EXCEPTION 'FAIL: the journal lists %', v_list;
    END IF;
END
$$;

ROLLBACK;
