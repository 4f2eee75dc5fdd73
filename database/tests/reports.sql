-- The period report: only the management reads it, a period must not end
-- before it starts, and the totals of a small club day add up by kind of
-- income, by computer and by operator, whatever the filters.

\ir setup.sql

CALL chk.signature('"spzk_Operators"(timestamp without time zone, timestamp without time zone)',
    'begin timestamp without time zone, "end" timestamp without time zone', 'TABLE(operator text)');
CALL chk.signature('"spzk_Computers"()', '', 'TABLE(number integer)');
CALL chk.signature('"spzk_repGeneral"(timestamp without time zone, timestamp without time zone, text, integer)',
    'begin timestamp without time zone, "end" timestamp without time zone, "OperatorName" text DEFAULT NULL::text, "CompNumber" integer DEFAULT NULL::integer',
    'TABLE(section text, name text, count bigint, minutes bigint, summa numeric, currency text)');
CALL chk.signature('"spzk_repCharts"(timestamp without time zone, timestamp without time zone, text, integer)',
    'begin timestamp without time zone, "end" timestamp without time zone, "OperatorName" text DEFAULT NULL::text, "CompNumber" integer DEFAULT NULL::integer',
    'TABLE(chart text, bucket timestamp without time zone, hour integer, computer integer, kind text, amount numeric, capacity numeric)');
CALL chk.signature('"spzk_repLogs"()', '',
    'TABLE(moment timestamp without time zone, priority integer, operator text, message text)');

-- Every report is the management's, and a period that ends before it starts
-- or has no end is refused by each of them.
DO $$
DECLARE
    v_call text;
BEGIN
    FOREACH v_call IN ARRAY ARRAY[
        '"spzk_Operators"(%s, %s)', '"spzk_repGeneral"(%s, %s, '' '', NULL)',
        '"spzk_repCharts"(%s, %s, '' '', NULL)', '"spzk_repDetails"(%s, %s, '' '', NULL)', '"spzk_repJournalOp"(%s, %s, '' '')',
        '"spzk_repRepair"(%s, %s, '' '', NULL)', '"spzk_repUncontrol"(%s, %s, NULL)',
        '"spzk_repUncontrolClub"(%s, %s)', '"spzk_repServices"(%s, %s, '' '')'] LOOP
        CALL chk.expect('staff', 'SELECT * FROM ' || format(v_call, '''2031-01-01''', '''2031-01-02'''), '42501');
        CALL chk.expect('tech', 'SELECT * FROM ' || format(v_call, '''2031-01-01''', '''2031-01-02'''), '42501');
        CALL chk.expect('boss', 'SELECT * FROM ' || format(v_call, '''2031-01-01''', '''2031-01-02'''), '00000');
        CALL chk.expect('boss', 'SELECT * FROM ' || format(v_call, '''2031-01-01''', '''2031-01-01'''), '00000');
        CALL chk.expect('boss', 'SELECT * FROM ' || format(v_call, '''2031-01-02''', '''2031-01-01 23:59:59'''), '22023');
        CALL chk.expect('boss', 'SELECT * FROM ' || format(v_call, '''2031-01-01''', 'NULL'), '22004');
    END LOOP;
END
$$;
CALL chk.expect('staff', $$SELECT * FROM "spzk_Computers"()$$, '42501');
CALL chk.expect('staff', $$SELECT * FROM "spzk_repLogs"()$$, '42501');

-- A club day on 2031-03-01. The staff login and a second one, deleted since,
-- work the desk: guest sessions on computers 11 and 12 (one extended, one
-- stopped early with money given back), a session paid from the account,
-- goods, an account top-up and pay-back, a repair of computer 13, silent
-- periods, and a sale from the day before, which the report leaves out.
CALL chk.let('gone', chk.value('staff') || '_gone');
DO $$
BEGIN
    PERFORM zk_bootstrap_login(chk.value('gone'), 'Operators', 'gone pw');
END
$$;
UPDATE users SET isdelete = 1 WHERE name = chk.value('gone');
INSERT INTO servicesbase (id, name, price) VALUES (901, 'Tea <&> "hot"', 1.5), (902, 'Water', 1);
DO $$
DECLARE
    v_staff integer := (SELECT u.id FROM users u WHERE u.name = chk.value('staff'));
    v_gone  integer := (SELECT u.id FROM users u WHERE u.name = chk.value('gone'));
BEGIN
    INSERT INTO sessions (id, idcomputers, idtarifs, idclients, start, stop, payed, cost, operator, stopped, stopoperator)
    VALUES (911, 911, 901, NULL, '2031-03-01 10:00', '2031-03-01 12:00', 20, 20, v_staff, 1, v_staff),
           (912, 912, 901, NULL, '2031-03-01 11:00', '2031-03-01 11:30', 10, 6, v_gone, 1, v_gone),
           (913, 912, 901, 901, '2031-03-01 13:00', '2031-03-01 14:00', 8, 8, v_staff, 1, v_staff),
           (914, 913, 0, NULL, '2031-03-01 09:00', '2031-03-01 09:45', 0, 0, v_staff, 1, v_staff);
    INSERT INTO sessionsadd (idsessions, idcomputers, start, stop, money, moment, operator, closed) VALUES
        (911, 911, '2031-03-01 10:00', '2031-03-01 11:00', 10, '2031-03-01 10:00', v_staff, 1),
        (911, 911, '2031-03-01 10:00', '2031-03-01 12:00', 10, '2031-03-01 11:00', v_gone, 1),
        (912, 912, '2031-03-01 11:00', '2031-03-01 11:30', 10, '2031-03-01 11:00', v_gone, 1),
        (913, 912, '2031-03-01 13:00', '2031-03-01 14:00', 8, '2031-03-01 13:00', v_staff, 1),
        (914, 913, '2031-03-01 09:00', '2031-03-01 09:45', 0, '2031-03-01 09:00', v_staff, 1);
    INSERT INTO servicessold (idservicesbase, name, price, count, summa, moment, operator) VALUES
        (901, 'Tea <&> "hot"', 1.5, 2, 3, '2031-03-01 10:30', v_staff),
        (901, 'Tea <&> "hot"', 1.5, 1, 1.5, '2031-03-01 15:00', v_gone),
        (902, 'Water', 1, 4, 4, '2031-03-01 16:00', v_staff),
        (902, 'Water', 1, 7, 7, '2031-02-28 16:00', v_staff);
    INSERT INTO accountsmoney (idaccounts, moment, summa, balance, kind, operator) VALUES
        (901, '2031-03-01 12:30', 50, 150, 'pay', v_staff),
        (901, '2031-03-01 17:00', -5, 145, 'return', v_gone);
    INSERT INTO uncontrolcomp (idcomputers, start, stop) VALUES
        (911, '2031-03-01 08:00', '2031-03-01 08:20'), (912, '2031-02-27 08:00', '2031-02-27 09:00');
    INSERT INTO uncontrolclub (start, stop) VALUES ('2031-03-01 07:00', '2031-03-01 07:30');
    INSERT INTO journalop (moment, idusers, action) VALUES
        ('2031-03-01 08:55', v_staff, 'logon'), ('2031-03-01 10:58', v_gone, 'logon');
    UPDATE registry SET value = 'EUR' WHERE key = 'Currency';
END
$$;

CREATE FUNCTION chk.general(p_operator text, p_comp integer)
RETURNS text
LANGUAGE plpgsql
AS $$
DECLARE
    v_got text;
BEGIN
    CALL chk.act_as('boss');
    SELECT string_agg(format('%s %s %s %s %s', g.section, g.name, g.count, coalesce(g.minutes::text, '-'),
                             round(g.summa, 2)), ' | ')
      INTO v_got
      FROM "spzk_repGeneral"('2031-03-01', '2031-03-02', p_operator, p_comp) g;
    RESET SESSION AUTHORIZATION;
    RETURN v_got;
END
$$;

-- Guests paid 10 + 10 + 10 for time and got 4 back at the early stop; the
-- account's session moved no cash. Computer 12 ran 30 minutes for a guest
-- and 60 for the account; the repair counts nowhere.
DO $$
DECLARE
    v_cases text[][] := ARRAY[
        [NULL, NULL,
         'income time 4 - 26.00 | income goods 3 - 8.50 | income pay 1 - 50.00 | income return 1 - -5.00'
         || ' | income total 9 - 79.50 | income accounttime 1 - 8.00'
         || ' | computer 11 1 120 20.00 | computer 12 2 90 6.00'
         || format(' | operator %s 4 - 67.00 | operator %s 5 - 12.50', chk.value('staff'), chk.value('gone'))],
        [' ', NULL,
         'income time 4 - 26.00 | income goods 3 - 8.50 | income pay 1 - 50.00 | income return 1 - -5.00'
         || ' | income total 9 - 79.50 | income accounttime 1 - 8.00'
         || ' | computer 11 1 120 20.00 | computer 12 2 90 6.00'
         || format(' | operator %s 4 - 67.00 | operator %s 5 - 12.50', chk.value('staff'), chk.value('gone'))],
        [chk.value('gone'), NULL,
         'income time 3 - 16.00 | income goods 1 - 1.50 | income pay 0 - 0.00 | income return 1 - -5.00'
         || ' | income total 5 - 12.50 | income accounttime 0 - 0.00'
         || ' | computer 11 1 60 10.00 | computer 12 1 30 6.00'
         || format(' | operator %s 5 - 12.50', chk.value('gone'))],
        [NULL, '12',
         'income time 2 - 6.00 | income goods 0 - 0.00 | income pay 0 - 0.00 | income return 0 - 0.00'
         || ' | income total 2 - 6.00 | income accounttime 1 - 8.00'
         || ' | computer 12 2 90 6.00'
         || format(' | operator %s 2 - 6.00', chk.value('gone'))],
        ['nobody', NULL,
         'income time 0 - 0.00 | income goods 0 - 0.00 | income pay 0 - 0.00 | income return 0 - 0.00'
         || ' | income total 0 - 0.00 | income accounttime 0 - 0.00']];
    v_got text;
BEGIN
    FOR i IN 1 .. array_length(v_cases, 1) LOOP
        v_got := chk.general(v_cases[i][1], v_cases[i][2]::integer);
        IF v_got IS DISTINCT FROM v_cases[i][3] THEN
            RAISE EXCEPTION 'FAIL: general report for operator % computer %: %', v_cases[i][1], v_cases[i][2], v_got;
        END IF;
    END LOOP;
END
$$;

-- The other sections and lists of the same day.
CREATE FUNCTION chk.rows(p_query text)
RETURNS text
LANGUAGE plpgsql
AS $$
DECLARE
    v_got text;
BEGIN
    CALL chk.act_as('boss');
    EXECUTE format('SELECT string_agg(r::text, '' | '') FROM (%s) r', p_query) INTO v_got;
    RESET SESSION AUTHORIZATION;
    RETURN v_got;
END
$$;

DO $$
DECLARE
    v_cases text[][] := ARRAY[
        [$q$SELECT * FROM "spzk_Operators"('2031-03-01', '2031-03-02')$q$,
         format('(%s) | (%s)', chk.value('staff'), chk.value('gone'))],
        [$q$SELECT * FROM "spzk_Operators"('2031-03-01 16:30', '2031-03-02')$q$, format('(%s)', chk.value('gone'))],
        [$q$SELECT * FROM "spzk_Computers"() WHERE number > 10$q$, '(11) | (12) | (13) | (14) | (15) | (16) | (18)'],
        [$q$SELECT * FROM "spzk_repServices"('2031-03-01', '2031-03-02', NULL)$q$,
         '("Tea <&> ""hot""",1.5000,3,4.5000) | (Water,1.0000,4,4.0000)'],
        [$q$SELECT name, count FROM "spzk_repServices"('2031-03-01', '2031-03-02', '$q$ || chk.value('gone') || $q$')$q$,
         '("Tea <&> ""hot""",1)'],
        [$q$SELECT computer, tarif, account, payed, cost FROM "spzk_repDetails"('2031-03-01', '2031-03-02', ' ', 12)$q$,
         '(12,Day,,10.0000,6.0000) | (12,Day,"chk customer",8.0000,8.0000)'],
        [$q$SELECT computer, minutes FROM "spzk_repRepair"('2031-03-01', '2031-03-02', NULL, NULL)$q$, '(13,45)'],
        [$q$SELECT * FROM "spzk_repUncontrol"('2031-03-01', '2031-03-02', NULL)$q$,
         '(11,"2031-03-01 08:00:00","2031-03-01 08:20:00",20)'],
        [$q$SELECT minutes FROM "spzk_repUncontrolClub"('2031-03-01', '2031-03-02')$q$, '(30)'],
        [$q$SELECT operator, action FROM "spzk_repJournalOp"('2031-03-01', '2031-03-02', '$q$ || chk.value('gone') || $q$')$q$,
         format('(%s,logon)', chk.value('gone'))],
        [$q$SELECT DISTINCT currency FROM "spzk_repGeneral"('2031-03-01', '2031-03-02', NULL, NULL)$q$, '(EUR)'],
        [$q$SELECT count(*) FROM "spzk_repLogs"()$q$, format('(%s)', (SELECT count(*) FROM logs))],
        -- the pictures' own shape: the day's hours of use against the seats, and
        -- a sale on the period's very end in its last hour, not in one of its own
        [$q$SELECT count(*), min(hour), max(hour), sum(capacity) FROM "spzk_repCharts"('2031-03-01', '2031-03-02', NULL, NULL)
             WHERE chart = 'occupancy'$q$, format('(24,0,23,%s)', 86400 * (SELECT count(*) FROM computers WHERE isdelete = 0))],
        [$q$SELECT hour, amount FROM "spzk_repCharts"('2031-03-01', '2031-03-02', NULL, NULL)
             WHERE chart = 'occupancy' AND amount > 0$q$, '(10,3600) | (11,5400) | (13,3600)'],
        [$q$SELECT hour, amount, capacity FROM "spzk_repCharts"('2031-03-01 10:30', '2031-03-01 11:15', NULL, 11)
             WHERE chart = 'occupancy'$q$, '(10,1800,1800) | (11,900,900)'],
        [$q$SELECT hour, kind, amount::float8 FROM "spzk_repCharts"('2031-03-01', '2031-03-02', NULL, NULL)
             WHERE chart = 'money' AND amount <> 0$q$,
         '(10,time,10) | (10,goods,3) | (11,time,16) | (12,accounts,50) | (15,goods,1.5) | (16,goods,4) | (17,accounts,-5)'],
        [$q$SELECT hour, kind, amount::float8 FROM "spzk_repCharts"('2031-03-01', '2031-03-01 16:00', NULL, NULL)
             WHERE chart = 'money' AND amount <> 0 AND hour >= 15$q$, '(15,goods,5.5)'],
        [$q$SELECT count(DISTINCT bucket), count(*) FILTER (WHERE hour IS NOT NULL) FROM "spzk_repCharts"('2031-02-01', '2031-04-01', NULL, NULL)
             WHERE chart = 'money'$q$, '(59,0)'],
        [$q$SELECT count(*) FROM "spzk_repCharts"('2031-03-01', '2031-03-01', NULL, NULL)$q$, '(0)'],
        [$q$SELECT computer FROM "spzk_repCharts"('2031-03-01', '2031-03-02', NULL, NULL) WHERE chart = 'computer' AND computer > 10$q$,
         '(11) | (12) | (13) | (14) | (15) | (16) | (18)']];
    v_got text;
BEGIN
    FOR i IN 1 .. array_length(v_cases, 1) LOOP
        v_got := chk.rows(v_cases[i][1]);
        IF v_got IS DISTINCT FROM v_cases[i][2] THEN
            RAISE EXCEPTION 'FAIL: % gave %, expected %', v_cases[i][1], v_got, v_cases[i][2];
        END IF;
    END LOOP;
END
$$;

-- The pictures are drawn from the same definitions as the tables: for every
-- filter, and for a day as for two months, the money by step sums to the
-- income by kind and the paid use to the computers' minutes.
CREATE FUNCTION chk.charts_agree(p_from timestamp, p_to timestamp, p_operator text, p_comp integer)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_charts  text;
    v_general text;
BEGIN
    CALL chk.act_as('boss');
    SELECT string_agg(format('%s %s', k.kind, coalesce((SELECT sum(c.amount) FROM "spzk_repCharts"(p_from, p_to, p_operator, p_comp) c
                                                        WHERE c.chart = 'money' AND c.kind = k.kind), 0)), ' | ' ORDER BY k.kind)
             || format(' | minutes %s', (SELECT coalesce(sum(c.amount), 0)::bigint / 60
                                           FROM "spzk_repCharts"(p_from, p_to, p_operator, p_comp) c WHERE c.chart = 'occupancy'))
      INTO v_charts
      FROM (VALUES ('accounts'), ('goods'), ('time')) k(kind);
    SELECT format('accounts %s | goods %s | time %s | minutes %s',
                  sum(g.summa) FILTER (WHERE g.section = 'income' AND g.name IN ('pay', 'return')),
                  sum(g.summa) FILTER (WHERE g.section = 'income' AND g.name = 'goods'),
                  sum(g.summa) FILTER (WHERE g.section = 'income' AND g.name = 'time'),
                  coalesce(sum(g.minutes) FILTER (WHERE g.section = 'computer'), 0))
      INTO v_general
      FROM "spzk_repGeneral"(p_from, p_to, p_operator, p_comp) g;
    RESET SESSION AUTHORIZATION;
    IF v_charts IS DISTINCT FROM v_general THEN
        RAISE EXCEPTION 'FAIL: charts of (%, %] for operator % computer %: % against the tables %',
            p_from, p_to, p_operator, p_comp, v_charts, v_general;
    END IF;
END
$$;

DO $$
BEGIN
    PERFORM chk.charts_agree(p.from_moment, p.to_moment, o.operator, o.comp)
       FROM (VALUES ('2031-03-01'::timestamp, '2031-03-02'::timestamp), ('2031-03-01 10:30', '2031-03-01 13:30'),
                    ('2031-02-01', '2031-04-01'), ('2030-01-01', '2032-01-01')) p(from_moment, to_moment)
      CROSS JOIN (VALUES (NULL::text, NULL::integer), (chk.value('gone'), NULL), (NULL, 12), ('nobody', NULL))
                 o(operator, comp);
END
$$;

-- The step of the pictures by the period's length.
DO $$
DECLARE
    v_cases text[][] := ARRAY[
        ['2031-03-01', '2031-03-02', 'hour'], ['2031-03-01', '2031-03-02 00:00:01', 'day'],
        ['2031-01-01', '2031-03-04', 'day'], ['2031-01-01', '2031-03-05', 'week'],
        ['2031-01-01', '2032-01-02', 'week'], ['2031-01-01', '2032-01-03', 'month']];
BEGIN
    FOR i IN 1 .. array_length(v_cases, 1) LOOP
        IF zk_report_step(v_cases[i][1]::timestamp, v_cases[i][2]::timestamp) IS DISTINCT FROM v_cases[i][3] THEN
            RAISE EXCEPTION 'FAIL: the step of (%, %] is %', v_cases[i][1], v_cases[i][2],
                zk_report_step(v_cases[i][1]::timestamp, v_cases[i][2]::timestamp);
        END IF;
    END LOOP;
END
$$;

ROLLBACK;
