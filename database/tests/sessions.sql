-- Sessions: who may start, pay, move, save and stop them, what each of
-- those refuses, and what the desk's server and a manager see of them.

\ir setup.sql

CALL chk.signature('"SessionsSelect"(timestamp)', 'now timestamp without time zone',
                   'TABLE("idComp" integer, "idClients" integer, "idTarif" integer, start timestamp without time zone, stop timestamp without time zone, postpay integer, payed numeric, description text, printed integer, traffic bigint, summa numeric, started timestamp without time zone, whole integer, minpenalty integer, "idSessionsAdd" integer, "idSessions" integer, discount integer)');
CALL chk.signature('"SessionsGo"(integer, integer, integer, integer, bigint, integer, numeric, text, timestamp, timestamp, numeric, integer, integer)',
                   '"idClients" integer, "idComp" integer, "idTarif" integer, postpay integer, traffic bigint, printed integer, payed numeric, descript text, start timestamp without time zone, stop timestamp without time zone, summa numeric, whole integer, minpenalty integer',
                   'TABLE("idSessions" integer, "idSessionsAdd" integer)');
CALL chk.signature('"SessionsUpdate"(integer, bigint, integer, integer, timestamp)',
                   '"idSessions" integer, traffic bigint, printed integer, "idSessionsAdd" integer, newstop timestamp without time zone', 'void');
CALL chk.signature('"SessionsAddMoney"(integer, integer, timestamp, numeric, timestamp)',
                   '"idSessions" integer, "idSessionsAdd" integer, newstop timestamp without time zone, summa numeric, moment timestamp without time zone', 'void');
CALL chk.signature('"SessionsStopIt"(integer, timestamp, numeric, integer)',
                   '"idSessionsAdd" integer, newstop timestamp without time zone, summa numeric, autostop integer DEFAULT 0', 'void');
CALL chk.signature('"SessionsMoveComps"(integer, integer)', '"idSessionsAdd" integer, "idComp" integer', 'void');
CALL chk.signature('"SessionsSwapComps"(integer, integer)', '"idSessionsAddA" integer, "idSessionsAddB" integer', 'void');

-- Who may start, pay, move, save and stop sessions, and what a start
-- refuses. Rights listed under "revoke" are taken from staff and technical
-- staff for that one call. <sess> and <part> stand for a session made
-- here and its current part (its last part once it is stopped).
DO $$
DECLARE
    c      record;
    v_sess integer;
    v_part integer;
    v_row  record;
BEGIN
    CALL chk.act_as('staff');
    SELECT g."idSessions" INTO v_sess
      FROM "SessionsGo"(0, 911, 901, 0, 0, 0, 10, 'rights', localtimestamp(0) - interval '1 hour',
                        localtimestamp(0) + interval '1 hour', 10, 0, 0) g;
    RESET SESSION AUTHORIZATION;
    CALL chk.let('sess', v_sess::text);

    FOR c IN
        SELECT * FROM (VALUES
            ('stranger', '{}', 'SELECT * FROM "SessionsSelect"(localtimestamp)', '42501'),
            ('staff', '{}', 'SELECT * FROM "SessionsSelect"(localtimestamp)', '00000'),
            ('boss', '{}', 'SELECT * FROM "SessionsSelect"(localtimestamp)', '00000'),
            ('staff', '{}', 'SELECT * FROM "SessionsSelect"(NULL)', '22004'),
            -- starting: fnCompStart for a sale, fnRemont1 or fnRemontLong for a repair
            ('staff', '{fnCompStart}', 'SELECT * FROM "SessionsGo"(0, 912, 901, 0, 0, 0, 10, ''r'', ''2001-01-01 10:00'', ''2001-01-01 11:00'', 10, 0, 0)', '42501'),
            ('staff', '{fnCompStart}', 'SELECT * FROM "SessionsGo"(0, 912, 0, 0, 0, 0, 0, ''r'', ''2001-01-02 10:00'', ''2001-01-02 10:01'', 0, 0, 0)', '00000'),
            ('staff', '{fnRemont1}', 'SELECT * FROM "SessionsGo"(0, 912, 0, 0, 0, 0, 0, ''r'', ''2001-01-03 10:00'', ''2001-01-03 16:00'', 0, 0, 0)', '00000'),
            ('tech', '{fnRemontLong}', 'SELECT * FROM "SessionsGo"(0, 912, 0, 0, 0, 0, 0, ''r'', ''2001-01-04 10:00'', ''2001-01-04 10:01'', 0, 0, 0)', '00000'),
            ('staff', '{fnRemont1,fnRemontLong}', 'SELECT * FROM "SessionsGo"(0, 912, 0, 0, 0, 0, 0, ''r'', ''2001-01-05 10:00'', ''2001-01-05 10:01'', 0, 0, 0)', '42501'),
            ('staff', '{fnRemont1,fnRemontLong}', 'SELECT * FROM "SessionsGo"(0, 912, 901, 0, 0, 0, 10, ''r'', ''2001-01-05 10:00'', ''2001-01-05 11:00'', 10, 0, 0)', '00000'),
            ('boss', '{}', 'SELECT * FROM "SessionsGo"(0, 912, 901, 0, 0, 0, 10, ''r'', ''2001-01-06 10:00'', ''2001-01-06 11:00'', 10, 0, 0)', '42501'),
            ('boss', '{}', 'SELECT * FROM "SessionsGo"(0, 912, 0, 0, 0, 0, 0, ''r'', ''2001-01-06 10:00'', ''2001-01-06 10:01'', 0, 0, 0)', '42501'),
            ('stranger', '{}', 'SELECT * FROM "SessionsGo"(0, 912, 901, 0, 0, 0, 10, ''r'', ''2001-01-06 10:00'', ''2001-01-06 11:00'', 10, 0, 0)', '42501'),
            -- what a start refuses
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 913, 999999, 0, 0, 0, 10, ''r'', ''2001-02-01 10:00'', ''2001-02-01 11:00'', 10, 0, 0)', 'P0002'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 913, 903, 0, 0, 0, 10, ''r'', ''2001-02-01 10:00'', ''2001-02-01 11:00'', 10, 0, 0)', 'P0002'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 999999, 901, 0, 0, 0, 10, ''r'', ''2001-02-01 10:00'', ''2001-02-01 11:00'', 10, 0, 0)', 'P0002'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 917, 901, 0, 0, 0, 10, ''r'', ''2001-02-01 10:00'', ''2001-02-01 11:00'', 10, 0, 0)', 'P0002'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(999999, 913, 901, 0, 0, 0, 10, ''r'', ''2001-02-01 10:00'', ''2001-02-01 11:00'', 10, 0, 0)', 'P0002'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(902, 913, 901, 0, 0, 0, 10, ''r'', ''2001-02-01 10:00'', ''2001-02-01 11:00'', 10, 0, 0)', 'P0002'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 913, 901, 0, 0, 0, 10, ''r'', ''2001-02-01 10:00'', ''2001-02-01 09:59'', 10, 0, 0)', '22023'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 913, 901, 0, 0, 0, -1, ''r'', ''2001-02-01 10:00'', ''2001-02-01 11:00'', -1, 0, 0)', '22023'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 913, 901, 0, -5, 0, 10, ''r'', ''2001-02-01 10:00'', ''2001-02-01 11:00'', 10, 0, 0)', '22023'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 913, 901, 2, 0, 0, 10, ''r'', ''2001-02-01 10:00'', ''2001-02-01 11:00'', 10, 0, 0)', '22023'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 913, 901, 0, 0, 0, 10, ''r'', NULL, ''2001-02-01 11:00'', 10, 0, 0)', '22004'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, NULL, 901, 0, 0, 0, 10, ''r'', ''2001-02-01 10:00'', ''2001-02-01 11:00'', 10, 0, 0)', '22004'),
            -- one running session per computer: 10:00-11:00 on 913, then
            -- starts inside it, across its start, back to back on each side
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(901, 913, 901, 0, 0, 0, 10, ''r'', ''2001-02-01 10:00'', ''2001-02-01 11:00'', 10, 0, 0)', '00000'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 913, 901, 0, 0, 0, 10, ''r'', ''2001-02-01 10:00'', ''2001-02-01 10:30'', 10, 0, 0)', '22023'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 913, 901, 0, 0, 0, 10, ''r'', ''2001-02-01 10:30'', ''2001-02-01 10:45'', 10, 0, 0)', '22023'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 913, 901, 0, 0, 0, 10, ''r'', ''2001-02-01 10:15'', ''2001-02-01 10:15'', 10, 0, 0)', '22023'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 913, 901, 0, 0, 0, 10, ''r'', ''2001-02-01 09:30'', ''2001-02-01 10:30'', 10, 0, 0)', '22023'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 913, 0, 0, 0, 0, 0, ''r'', ''2001-02-01 10:59:59'', ''2001-02-01 11:00:59'', 0, 0, 0)', '22023'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 913, 901, 0, 0, 0, 10, ''r'', ''2001-02-01 09:00'', ''2001-02-01 10:00'', 10, 0, 0)', '00000'),
            ('staff', '{}', 'SELECT * FROM "SessionsGo"(0, 913, 901, 0, 0, 0, 10, ''r'', ''2001-02-01 11:00'', ''2001-02-01 12:00'', 10, 0, 0)', '00000'),
            -- paying, moving, saving and stopping the session made above
            ('staff', '{fnCompAdd}', 'SELECT "SessionsAddMoney"(<sess>, <part>, localtimestamp(0) + interval ''2 hours'', 1, localtimestamp(0))', '42501'),
            ('boss', '{}', 'SELECT "SessionsAddMoney"(<sess>, <part>, localtimestamp(0) + interval ''2 hours'', 1, localtimestamp(0))', '42501'),
            ('stranger', '{}', 'SELECT "SessionsAddMoney"(<sess>, <part>, localtimestamp(0) + interval ''2 hours'', 1, localtimestamp(0))', '42501'),
            ('tech', '{}', 'SELECT "SessionsAddMoney"(<sess>, <part>, localtimestamp(0) + interval ''2 hours'', 1, localtimestamp(0))', '00000'),
            ('staff', '{fnCompMove}', 'SELECT "SessionsMoveComps"(<part>, 916)', '42501'),
            ('boss', '{}', 'SELECT "SessionsMoveComps"(<part>, 916)', '42501'),
            ('stranger', '{}', 'SELECT "SessionsMoveComps"(<part>, 916)', '42501'),
            ('staff', '{}', 'SELECT "SessionsMoveComps"(<part>, 916)', '00000'),
            ('boss', '{}', 'SELECT "SessionsUpdate"(<sess>, 100, 1, <part>, localtimestamp(0) + interval ''3 hours'')', '42501'),
            ('stranger', '{}', 'SELECT "SessionsUpdate"(<sess>, 100, 1, <part>, localtimestamp(0) + interval ''3 hours'')', '42501'),
            ('staff', '{fnCompStart}', 'SELECT "SessionsUpdate"(<sess>, 100, 1, <part>, localtimestamp(0) + interval ''3 hours'')', '42501'),
            ('staff', '{fnCompStop,fnCompMove,fnCompAdd}', 'SELECT "SessionsUpdate"(<sess>, 100, 1, <part>, localtimestamp(0) + interval ''3 hours'')', '00000'),
            ('staff', '{fnCompStop}', 'SELECT "SessionsStopIt"(<part>, localtimestamp(0), 5)', '42501'),
            ('staff', '{fnCompStop}', 'SELECT "SessionsStopIt"(<part>, localtimestamp(0), 5, 1)', '42501'),  -- it still runs
            ('boss', '{}', 'SELECT "SessionsStopIt"(<part>, localtimestamp(0), 5, 1)', '42501'),
            ('stranger', '{}', 'SELECT "SessionsStopIt"(<part>, localtimestamp(0), 5, 1)', '42501'),
            ('tech', '{}', 'SELECT "SessionsStopIt"(<part>, localtimestamp(0), 5, 2)', '22023'),
            ('tech', '{}', 'SELECT "SessionsStopIt"(<part>, localtimestamp(0), -5)', '22023'),
            ('tech', '{}', 'SELECT "SessionsStopIt"(<part>, localtimestamp(0), 5)', '00000'),
            ('tech', '{}', 'SELECT "SessionsStopIt"(<part>, localtimestamp(0), 5)', '55000'),
            ('tech', '{}', 'SELECT "SessionsStopIt"(<part>, localtimestamp(0), 5, 1)', '55000'),
            -- usage that arrives after the stop is still counted
            ('staff', '{}', 'SELECT "SessionsUpdate"(<sess>, 1, 1, <part>, localtimestamp(0) + interval ''5 hours'')', '00000')
        ) AS t (who, revoke, stmt, expected)
    LOOP
        SELECT a.id INTO v_part FROM sessionsadd a WHERE a.idsessions = v_sess ORDER BY a.closed, a.id DESC LIMIT 1;
        CALL chk.let('part', v_part::text);
        CALL chk.expect(c.who, c.stmt, c.expected, c.revoke::text[]);
    END LOOP;

    SELECT s.*, st.name AS starter, sp.name AS stopper INTO v_row
      FROM sessions s
      JOIN users st ON st.id = s.operator
      JOIN users sp ON sp.id = s.stopoperator
     WHERE s.id = v_sess;
    IF v_row.traffic <> 101 OR v_row.printed <> 2 OR v_row.payed <> 11 OR v_row.cost <> 5
       OR v_row.stopped <> 1 OR v_row.autostop <> 0 OR v_row.stop <> localtimestamp(0) OR v_row.idclients IS NOT NULL
       OR v_row.starter <> chk.value('staff') OR v_row.stopper <> chk.value('tech') THEN
        RAISE EXCEPTION 'FAIL: the session of the rights checks was written wrong: %', v_row;
    END IF;
    IF (SELECT array_agg(ROW(a.idcomputers, a.money, a.closed)::text ORDER BY a.id) FROM sessionsadd a
         WHERE a.idsessions = v_sess)
       IS DISTINCT FROM ARRAY[ROW(911, 10.0000, 1)::text, ROW(911, 1.0000, 1)::text, ROW(916, 0.0000, 1)::text] THEN
        RAISE EXCEPTION 'FAIL: parts of the session of the rights checks';
    END IF;
END
$$;

-- Sessions as the desk's server runs them and a manager watches them. A
-- is paid for twice, moves, then swaps computers with B; C is stopped; D's
-- time ends exactly now. Every look-up sees each session once, on the
-- computer and with the money it had at that moment.
DO $$
DECLARE
    -- the second a move in this transaction starts its new part
    v_n     timestamp without time zone := date_trunc('second', localtimestamp);
    v_ids   integer[] := '{}';
    v_names text[] := '{}';
    v_a     integer;
    v_b     integer;
    v_c     integer;
    v_d     integer;
    v_mine  integer[];
    v_part  integer;
    v_got   text;
    c       record;
    r       record;
BEGIN
    CALL chk.act_as('staff');
    SELECT g."idSessions" INTO v_a FROM "SessionsGo"(0, 913, 901, 0, 0, 0, 10, 'A',
        v_n - interval '30 minutes', v_n + interval '30 minutes', 10, 0, 0) g;
    SELECT g."idSessions" INTO v_b FROM "SessionsGo"(901, 914, 902, 0, 0, 0, 5, 'B',
        v_n - interval '20 minutes', v_n + interval '40 minutes', 5, 0, 0) g;
    SELECT g."idSessions" INTO v_c FROM "SessionsGo"(0, 915, 901, 1, 0, 0, 0, 'C',
        v_n - interval '10 minutes', v_n + interval '10 minutes', 0, 0, 0) g;
    SELECT g."idSessions" INTO v_d FROM "SessionsGo"(0, 912, 0, 0, 0, 0, 0, 'D',
        v_n - interval '1 minute', v_n, 0, 0, 0) g;
    -- A pays 4 more five minutes ago; its stop moves and its start stays
    SELECT s."idSessionsAdd" INTO v_part FROM "SessionsSelect"(v_n) s WHERE s."idSessions" = v_a;
    PERFORM "SessionsAddMoney"(v_a, v_part, v_n + interval '60 minutes', 4, v_n - interval '5 minutes');
    SELECT s."idSessionsAdd" INTO v_part FROM "SessionsSelect"(v_n) s WHERE s."idSessions" = v_a;
    PERFORM "SessionsMoveComps"(v_part, 916);
    SELECT string_agg(format('%s@%s %s %s', s.description, s."idComp", s.start, s.stop), ', ' ORDER BY s."idSessions")
      INTO v_got FROM "SessionsSelect"(v_n) s WHERE s."idSessions" IN (v_a, v_b, v_c, v_d);
    IF v_got IS DISTINCT FROM format('A@916 %s %s, B@914 %s %s, C@915 %s %s', v_n - interval '30 minutes',
            v_n + interval '60 minutes', v_n - interval '20 minutes', v_n + interval '40 minutes',
            v_n - interval '10 minutes', v_n + interval '10 minutes') THEN
        RESET SESSION AUTHORIZATION;
        RAISE EXCEPTION 'FAIL: sessions before the swap: %', v_got;
    END IF;
    -- the swap: B's part to A's computer, then A's part to B's
    SELECT s."idSessionsAdd" INTO v_part FROM "SessionsSelect"(v_n) s WHERE s."idSessions" = v_b;
    PERFORM "SessionsMoveComps"(v_part, 916);
    SELECT s."idSessionsAdd" INTO v_part FROM "SessionsSelect"(v_n) s WHERE s."idSessions" = v_a;
    PERFORM "SessionsMoveComps"(v_part, 914);
    -- C is stopped two minutes ago, and is no longer running from then on
    SELECT s."idSessionsAdd" INTO v_part FROM "SessionsSelect"(v_n) s WHERE s."idSessions" = v_c;
    PERFORM "SessionsStopIt"(v_part, v_n - interval '2 minutes', 3);
    RESET SESSION AUTHORIZATION;

    -- name the parts a1, a2, ... in the order they were written
    FOR r IN
        SELECT a.id, lower(s.description) || row_number() OVER (PARTITION BY a.idsessions ORDER BY a.id) AS name
          FROM sessionsadd a JOIN sessions s ON s.id = a.idsessions
         WHERE a.idsessions IN (v_a, v_b, v_c, v_d)
    LOOP
        v_ids := v_ids || r.id;
        v_names := v_names || r.name;
    END LOOP;
    v_mine := ARRAY[v_a, v_b, v_c, v_d];

    FOR c IN
        SELECT * FROM (VALUES
            ('staff', v_n - interval '31 minutes',  ''),
            ('boss',  v_n - interval '30 minutes',  'A@913 a1 10.0000'),
            ('boss',  v_n - interval '6 minutes',   'A@913 a1 10.0000, B@914 b1 5.0000, C@915 c1 0.0000'),
            ('boss',  v_n - interval '5 minutes',   'A@913 a2 14.0000, B@914 b1 5.0000, C@915 c1 0.0000'),
            ('boss',  v_n - interval '121 seconds', 'A@913 a2 14.0000, B@914 b1 5.0000, C@915 c1 0.0000'),
            ('boss',  v_n - interval '2 minutes',   'A@913 a2 14.0000, B@914 b1 5.0000'),
            ('staff', v_n - interval '1 second',    'A@913 a2 14.0000, B@914 b1 5.0000, D@912 d1 0.0000'),
            ('staff', v_n,                          'A@914 a4 14.0000, B@916 b2 5.0000'),
            ('boss',  v_n,                          'A@914 a4 14.0000, B@916 b2 5.0000'),
            ('staff', v_n + interval '2399 seconds', 'A@914 a4 14.0000, B@916 b2 5.0000'),
            ('staff', v_n + interval '40 minutes',  'A@914 a4 14.0000'),
            ('staff', v_n + interval '60 minutes',  '')
        ) AS t (who, at, expected)
    LOOP
        CALL chk.act_as(c.who);
        SELECT coalesce(string_agg(format('%s@%s %s %s', s.description, s."idComp",
                                          v_names[array_position(v_ids, s."idSessionsAdd")], s.payed),
                                   ', ' ORDER BY s."idSessions"), '')
          INTO v_got
          FROM "SessionsSelect"(c.at) s
         WHERE s."idSessions" = ANY (v_mine);
        -- every row: the money of the current part is the money paid, and
        -- the money counts from the session's start
        IF EXISTS (SELECT 1 FROM "SessionsSelect"(c.at) s
                    WHERE s.summa <> s.payed OR s.start <> s.started) THEN
            RESET SESSION AUTHORIZATION;
            RAISE EXCEPTION 'FAIL: SessionsSelect(%): summa or start differs', c.at;
        END IF;
        RESET SESSION AUTHORIZATION;
        IF v_got <> c.expected THEN
            RAISE EXCEPTION 'FAIL: SessionsSelect(%) as % gave "%", expected "%"', c.at, c.who, v_got, c.expected;
        END IF;
    END LOOP;

    -- the other columns, now and looking back
    CALL chk.act_as('boss');
    SELECT string_agg(format('%s|%s|%s|%s|%s|%s|%s|%s|%s|%s', s.description, s."idClients", s."idTarif", s.start,
                             s.stop, s.started, s.postpay, s.traffic, s.printed, s.whole), ', ' ORDER BY s."idSessions")
      INTO v_got FROM "SessionsSelect"(v_n - interval '6 minutes') s WHERE s."idSessions" = ANY (v_mine);
    RESET SESSION AUTHORIZATION;
    IF v_got IS DISTINCT FROM format('A|0|901|%1$s|%2$s|%1$s|0|0|0|0, B|901|902|%3$s|%4$s|%3$s|0|0|0|0, C|0|901|%5$s|%6$s|%5$s|1|0|0|0',
            v_n - interval '30 minutes', v_n - interval '5 minutes', v_n - interval '20 minutes', v_n,
            v_n - interval '10 minutes', v_n - interval '2 minutes') THEN
        RAISE EXCEPTION 'FAIL: SessionsSelect columns looking back: %', v_got;
    END IF;
    IF (SELECT ROW(s.payed, s.stop, s.stopped, s.cost, s.idclients)::text FROM sessions s WHERE s.id = v_a)
       <> ROW(14.0000, v_n + interval '60 minutes', 0, NULL::numeric, NULL::integer)::text
       OR (SELECT ROW(s.stop, s.stopped, s.autostop, s.cost)::text FROM sessions s WHERE s.id = v_c)
       <> ROW(v_n - interval '2 minutes', 1, 0, 3.0000)::text THEN
        RAISE EXCEPTION 'FAIL: sessions rows of A or C';
    END IF;

    -- Traffic and pages add up, and the planned stop goes to the current
    -- part even when the server names the part it knew before the swap;
    -- it never moves past the stop the money bought (40 minutes from now).
    CALL chk.act_as('staff');
    PERFORM "SessionsUpdate"(v_b, 1000, 2, v_ids[array_position(v_names, 'b1')], v_n + interval '50 minutes');
    PERFORM "SessionsUpdate"(v_b, 500, 1, v_ids[array_position(v_names, 'b2')], v_n + interval '35 minutes');
    SELECT format('%s %s %s %s', s.traffic, s.printed, s.stop, v_names[array_position(v_ids, s."idSessionsAdd")])
      INTO v_got FROM "SessionsSelect"(v_n) s WHERE s."idSessions" = v_b;
    RESET SESSION AUTHORIZATION;
    IF v_got IS DISTINCT FROM format('1500 3 %s b2', v_n + interval '35 minutes')
       OR (SELECT a.stop FROM sessionsadd a WHERE a.id = v_ids[array_position(v_names, 'b1')]) <> v_n THEN
        RAISE EXCEPTION 'FAIL: SessionsUpdate gave %', v_got;
    END IF;


    -- <n> is now; <A> to <D> the sessions and <a1>, <a2>, ... their parts
    CALL chk.let('n', v_n::text);
    FOR r IN SELECT unnest(ARRAY['A', 'B', 'C', 'D']) AS k, unnest(v_mine) AS id
             UNION ALL SELECT unnest(v_names), unnest(v_ids) LOOP
        CALL chk.let(r.k, r.id::text);
    END LOOP;
END
$$;

-- What paying, moving, saving, stopping and removing refuse.
CALL chk.expect('staff', $$SELECT "SessionsAddMoney"(<A>, <a1>, '<n>'::timestamp + interval '70 minutes', 1, '<n>'::timestamp)$$, '55000');  -- not current
CALL chk.expect('staff', $$SELECT "SessionsAddMoney"(<B>, <a4>, '<n>'::timestamp + interval '70 minutes', 1, '<n>'::timestamp)$$, 'P0002');  -- A's part
CALL chk.expect('staff', $$SELECT "SessionsAddMoney"(<A>, 999999, '<n>'::timestamp + interval '70 minutes', 1, '<n>'::timestamp)$$, 'P0002');
CALL chk.expect('staff', $$SELECT "SessionsAddMoney"(<A>, <a4>, '<n>'::timestamp + interval '70 minutes', 0, '<n>'::timestamp)$$, '22023');
CALL chk.expect('staff', $$SELECT "SessionsAddMoney"(<A>, <a4>, '<n>'::timestamp - interval '10 minutes', 1, '<n>'::timestamp)$$, '22023');
CALL chk.expect('staff', $$SELECT "SessionsAddMoney"(<A>, <a4>, '<n>'::timestamp + interval '70 minutes', NULL, '<n>'::timestamp)$$, '22004');
CALL chk.expect('staff', $$SELECT "SessionsAddMoney"(<D>, <d1>, '<n>'::timestamp + interval '10 minutes', 1, '<n>'::timestamp)$$, '55000');  -- time is up
CALL chk.expect('staff', $$SELECT "SessionsAddMoney"(<C>, <c1>, '<n>'::timestamp + interval '10 minutes', 1, '<n>'::timestamp - interval '5 minutes')$$, '55000');  -- stopped
CALL chk.expect('staff', $$SELECT "SessionsMoveComps"(<c1>, 913)$$, '55000');
CALL chk.expect('staff', $$SELECT "SessionsMoveComps"(<d1>, 913)$$, '55000');
CALL chk.expect('staff', $$SELECT "SessionsMoveComps"(<a2>, 913)$$, '55000');
CALL chk.expect('staff', $$SELECT "SessionsMoveComps"(<a4>, 914)$$, '22023');
CALL chk.expect('staff', $$SELECT "SessionsMoveComps"(<a4>, 999999)$$, 'P0002');
CALL chk.expect('staff', $$SELECT "SessionsMoveComps"(<a4>, 917)$$, 'P0002');
CALL chk.expect('staff', $$SELECT "SessionsMoveComps"(999999, 913)$$, 'P0002');
CALL chk.expect('boss', $$SELECT "SessionsSwapComps"(<a4>, <d1>)$$, '42501');
CALL chk.expect('stranger', $$SELECT "SessionsSwapComps"(<a4>, <d1>)$$, '42501');
CALL chk.expect('staff', $$SELECT "SessionsSwapComps"(<a4>, <d1>)$$, '42501', '{fnCompMove}');
CALL chk.expect('staff', $$SELECT "SessionsSwapComps"(<a4>, <d1>)$$, '55000');  -- D is over
CALL chk.expect('staff', $$SELECT "SessionsSwapComps"(<c1>, <a4>)$$, '55000');  -- C is stopped
CALL chk.expect('staff', $$SELECT "SessionsMoveComps"(<a4>, 914)$$, '22023');  -- A did not move
CALL chk.expect('staff', $$SELECT "SessionsSwapComps"(<a4>, <a4>)$$, '22023');
CALL chk.expect('staff', $$SELECT "SessionsSwapComps"(<a4>, 999999)$$, 'P0002');
CALL chk.expect('staff', $$SELECT "SessionsSwapComps"(<a4>, NULL)$$, '22004');
CALL chk.expect('staff', $$SELECT "SessionsStopIt"(<c1>, '<n>'::timestamp, 3)$$, '55000');
CALL chk.expect('staff', $$SELECT "SessionsStopIt"(<a1>, '<n>'::timestamp, 3)$$, '55000');
CALL chk.expect('staff', $$SELECT "SessionsStopIt"(999999, '<n>'::timestamp, 3)$$, 'P0002');
CALL chk.expect('staff', $$SELECT "SessionsUpdate"(<A>, 1, 1, <b2>, '<n>'::timestamp)$$, 'P0002');
CALL chk.expect('staff', $$SELECT "SessionsUpdate"(999999, 1, 1, <a4>, '<n>'::timestamp)$$, 'P0002');
CALL chk.expect('staff', $$SELECT "SessionsUpdate"(<A>, -1, 0, <a4>, '<n>'::timestamp)$$, '22023');
CALL chk.expect('staff', $$SELECT "SessionsUpdate"(<A>, 0, -1, <a4>, '<n>'::timestamp)$$, '22023');
CALL chk.expect('boss', $$SELECT "ComputersDelete"(914, (SELECT version FROM "ComputersSelect"() WHERE id = 914))$$, '55006');
CALL chk.expect('boss', $$SELECT "ComputersDelete"(912, (SELECT version FROM "ComputersSelect"() WHERE id = 912))$$, '55006');  -- D is over but not closed yet

-- A start may be dated back over a session already stopped (a packet begun
-- yesterday). The computer can go once nothing runs on it, and looking back
-- then leaves its sessions out.
DO $$
DECLARE
    v_n    timestamp without time zone := localtimestamp(0);
    v_mine integer[] := ARRAY[chk.value('A'), chk.value('B'), chk.value('C'), chk.value('D')]::integer[];
    v_part integer;
    v_got  text;
    v_seen text;
BEGIN
    CALL chk.act_as('staff');
    SELECT g."idSessionsAdd" INTO v_part FROM "SessionsGo"(0, 915, 901, 0, 0, 0, 100, 'F',
        v_n - interval '5 minutes', v_n + interval '30 minutes', 100, 903, 0) g;
    RESET SESSION AUTHORIZATION;
    SELECT o.state INTO v_got
      FROM chk.outcome('boss', 'SELECT "ComputersDelete"(915, (SELECT version FROM "ComputersSelect"() WHERE id = 915))') o;
    CALL chk.act_as('staff');
    PERFORM "SessionsStopIt"(v_part, v_n, 100);
    RESET SESSION AUTHORIZATION;
    CALL chk.act_as('boss');
    PERFORM "ComputersDelete"(c.id, c.version) FROM "ComputersSelect"() c WHERE c.id = 915;
    SELECT string_agg(s.description, ' ' ORDER BY s."idSessions") INTO v_seen
      FROM "SessionsSelect"(v_n - interval '6 minutes') s WHERE s."idSessions" = ANY (v_mine);
    RESET SESSION AUTHORIZATION;
    IF v_got <> '55006' OR v_seen IS DISTINCT FROM 'A B' THEN
        RAISE EXCEPTION 'FAIL: removing a computer: % / %', v_got, v_seen;
    END IF;
END
$$;

-- The server's own stop of sessions whose time is up needs no stop right,
-- but nobody stops a running session through it. E's time is up, E2's not.
DO $$
DECLARE
    v_n    timestamp without time zone := localtimestamp(0);
    v_e    integer;
    v_e2   integer;
    v_part integer;
    c      record;
BEGIN
    CALL chk.act_as('staff');
    SELECT g."idSessions" INTO v_e FROM "SessionsGo"(0, 911, 901, 0, 0, 0, 1, 'E',
        v_n - interval '10 minutes', v_n + interval '30 seconds', 1, 0, 0) g;
    SELECT g."idSessions" INTO v_e2 FROM "SessionsGo"(0, 902, 901, 0, 0, 0, 1, 'E2',
        v_n - interval '10 minutes', v_n + interval '2 minutes', 1, 0, 0) g;
    RESET SESSION AUTHORIZATION;
    FOR c IN
        SELECT * FROM (VALUES
            ('staff', '{fnCompStop}', v_e2, 1, '42501'),
            ('staff', '{fnCompStop}', v_e2, 0, '42501'),
            ('boss',  '{}',           v_e,  1, '42501'),
            ('staff', '{fnCompStop}', v_e,  1, '00000'),
            ('tech',  '{}',           v_e2, 1, '00000')
        ) AS t (who, revoke, sess, auto, expected)
    LOOP
        SELECT a.id INTO v_part FROM sessionsadd a WHERE a.idsessions = c.sess AND a.closed = 0;
        CALL chk.let('sess', c.sess::text);
        CALL chk.let('part', v_part::text);
        CALL chk.let('auto', c.auto::text);
        CALL chk.expect(c.who,
            $q$SELECT "SessionsStopIt"(<part>, (SELECT s.stop FROM "SessionsSelect"('<n>'::timestamp) s WHERE s."idSessions" = <sess>),
                                       2, <auto>)$q$,
            c.expected, c.revoke::text[]);
    END LOOP;
    IF (SELECT array_agg(ROW(s.stop, s.stopped, s.autostop, s.cost, u.name)::text ORDER BY s.id)
          FROM sessions s JOIN users u ON u.id = s.stopoperator WHERE s.id IN (v_e, v_e2))
       IS DISTINCT FROM ARRAY[ROW(v_n + interval '30 seconds', 1, 1, 2.0000, chk.value('staff'))::text,
                              ROW(v_n + interval '2 minutes', 1, 1, 2.0000, chk.value('tech'))::text] THEN
        RAISE EXCEPTION 'FAIL: automatic stops were written wrong';
    END IF;
END
$$;

-- A session runs no longer than its planned stop, and a part never ends
-- before it began, whatever stop the caller sends.
DO $$
DECLARE
    v_n    timestamp without time zone := localtimestamp(0);
    v_g    integer;
    v_h    integer;
    v_part integer;
BEGIN
    CALL chk.act_as('staff');
    SELECT g."idSessions", g."idSessionsAdd" INTO v_g, v_part FROM "SessionsGo"(0, 911, 901, 0, 0, 0, 5, 'G',
        v_n - interval '3 minutes', v_n + interval '5 minutes', 5, 0, 0) g;
    PERFORM "SessionsStopIt"(v_part, v_n + interval '20 minutes', 1);
    SELECT g."idSessions", g."idSessionsAdd" INTO v_h, v_part FROM "SessionsGo"(0, 912, 901, 0, 0, 0, 5, 'H',
        v_n, v_n + interval '10 minutes', 5, 0, 0) g;
    PERFORM "SessionsMoveComps"(v_part, 913);
    SELECT s."idSessionsAdd" INTO v_part FROM "SessionsSelect"(v_n) s WHERE s."idSessions" = v_h;
    PERFORM "SessionsStopIt"(v_part, v_n - interval '30 minutes', 1);
    SELECT count(*) INTO v_part FROM "SessionsSelect"(v_n) s WHERE s."idSessions" IN (v_g, v_h);
    RESET SESSION AUTHORIZATION;
    IF (SELECT array_agg(s.stop ORDER BY s.id) FROM sessions s WHERE s.id IN (v_g, v_h))
       IS DISTINCT FROM ARRAY[v_n + interval '5 minutes', v_n] OR v_part <> 1 THEN
        RAISE EXCEPTION 'FAIL: stops outside the session''s span';
    END IF;
END
$$;

CALL chk.sessions_agree_with_parts();

-- Account 901 paid for one start of the rights checks and for B above;
-- sessions move its money and nothing else does.
DO $$
BEGIN
    IF (SELECT array_agg(m.summa ORDER BY m.id) FROM accountsmoney m WHERE m.idaccounts = 901)
       IS DISTINCT FROM ARRAY[100.0000, -10.0000, -5.0000] THEN
        RAISE EXCEPTION 'FAIL: movements of account 901';
    END IF;
END
$$;
CALL chk.balances_agree_with_movements();

ROLLBACK;
