-- Checks of the access rules and of the store, log, logon, uncontrolled-time,
-- rights, users, computers, tariffs, sessions and accounts functions, on a
-- freshly installed club database.
--
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f database/tests/check.sql
--
-- Run it as a superuser: it plays the logins with SET SESSION AUTHORIZATION,
-- so session_user is the login, as after a real logon. Everything happens
-- in one transaction that is rolled back, the check logins included; their
-- names carry the database's oid, so checks of several databases of one
-- cluster do not meet. A failed check stops the script with "FAIL: ...".

\set QUIET on
\set VERBOSITY terse
BEGIN;

DO $$
BEGIN
    PERFORM set_config('chk.staff', 'chk' || d.oid || '_staff', true),
            set_config('chk.tech', 'chk' || d.oid || '_tech', true),
            set_config('chk.boss', 'chk' || d.oid || '_boss', true),
            set_config('chk.stranger', 'chk' || d.oid || '_stranger', true)
       FROM pg_database d
      WHERE d.datname = current_database();
    PERFORM zk_bootstrap_login(current_setting('chk.staff'), 'Operators', 'staff pw'),
            zk_bootstrap_login(current_setting('chk.tech'), 'zk_technical', 'tech pw'),
            zk_bootstrap_login(current_setting('chk.boss'), 'bosses', 'boss pw');
END
$$;

-- A login with a group role but no users row: it can connect and call, and
-- must still be refused everything.
DO $$
BEGIN
    EXECUTE format('CREATE ROLE %I LOGIN IN ROLE zk_staff', current_setting('chk.stranger'));
END
$$;

-- Fixtures written as the owner would: two computers, a running and a
-- finished session with their parts, and one row of every history table.
INSERT INTO computers (id, number, ipaddress) VALUES (901, 1, '10.0.0.1'), (902, 2, '10.0.0.2');
INSERT INTO sessions (id, idcomputers, idtarifs, start, stop, payed, operator, stopped)
SELECT 901, 901, 0, '2030-01-01 10:00', '2030-01-01 11:00', 10, u.id, 0
  FROM users u WHERE u.name = current_setting('chk.staff');
INSERT INTO sessions (id, idcomputers, idtarifs, start, stop, payed, operator, stopped)
SELECT 902, 902, 0, '2030-01-01 08:00', '2030-01-01 09:00', 10, u.id, 1
  FROM users u WHERE u.name = current_setting('chk.staff');
INSERT INTO sessionsadd (idsessions, idcomputers, start, stop, money, moment, operator, closed)
SELECT s.id, s.idcomputers, s.start, s.stop, s.payed, s.start, s.operator, s.stopped
  FROM sessions s WHERE s.id IN (901, 902);
INSERT INTO logs (moment, prioritet, message, idusers) SELECT '2030-01-01', 1, 'x', u.id FROM users u;
INSERT INTO shifts (moment, summa, operator) SELECT '2030-01-01', 5, u.id FROM users u;
INSERT INTO printlog (id, ip, ppages) VALUES (1, '10.0.0.1', 1), (2, '10.0.0.1', 2), (3, '10.0.0.2', 3);
INSERT INTO registry (key, value) VALUES ('ClubName', 'Club'), ('PrinterScanId', '2'),
    ('dontshowManagerFirstLogon', '0'), ('TasksTemplate', 'hl.exe');

-- Direct access to tables and to the internal functions is refused to
-- every kind of login.
DO $$
DECLARE
    c     record;
    v_got text;
BEGIN
    FOR c IN
        SELECT l.login, s.stmt
          FROM (VALUES (current_setting('chk.staff')), (current_setting('chk.tech')),
                       (current_setting('chk.boss')), (current_setting('chk.stranger'))) AS l (login),
               (VALUES ('SELECT * FROM registry'),
                       ('SELECT * FROM users'),
                       ('INSERT INTO logs (moment, message, idusers) VALUES (localtimestamp, ''x'', 1)'),
                       ('UPDATE functions SET roperators = 1'),
                       ('DELETE FROM sessions'),
                       ('SELECT zk_caller_id()'),
                       ('SELECT zk_require_right(''fnBossOptions'')'),
                       ('SELECT zk_password_matches(''x'')'),
                       ('SELECT zk_bootstrap_login(''x'', ''Bosses'', ''y'')'),
                       ('SELECT zk_set_password(session_user, ''x'', false)'),
                       ('CREATE TABLE registry2 (a int)'),
                       ('CREATE TEMP TABLE t (a int)')) AS s (stmt)
    LOOP
        EXECUTE format('SET SESSION AUTHORIZATION %I', c.login);
        BEGIN
            EXECUTE c.stmt;
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        RESET SESSION AUTHORIZATION;
        IF v_got <> '42501' THEN
            RAISE EXCEPTION 'FAIL: % as %: got %, expected 42501', c.stmt, c.login, v_got;
        END IF;
    END LOOP;
END
$$;

-- Who may call what: expected SQLSTATE per login and call.
DO $$
DECLARE
    c     record;
    v_got text;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('stranger', 'SELECT * FROM "RegistrySelect"(''BaseVersion'')',        '42501'),
            ('stranger', 'SELECT * FROM "GetLogonInfo"()',                        '42501'),
            ('stranger', 'SELECT * FROM "FunctionsSelect"()',                     '42501'),
            ('stranger', 'SELECT "OnInitDatabase"()',                             '42501'),
            ('stranger', 'SELECT "LogsInsert"(1, ''x'', localtimestamp)',         '42501'),
            ('stranger', 'SELECT * FROM "GroupsSelect"()',                        '42501'),
            ('stranger', 'SELECT * FROM "SessionsReadUncontrolState"(localtimestamp)', '42501'),
            ('staff',    'SELECT * FROM "RegistrySelect"(''BaseVersion'')',        '00000'),
            ('staff',    'SELECT * FROM "GetLogonInfo"()',                        '00000'),
            ('staff',    'SELECT * FROM "FunctionsSelect"()',                     '00000'),
            ('staff',    'SELECT "OnInitDatabase"()',                             '00000'),
            ('staff',    'SELECT * FROM "RightsSelect"()',                        '00000'),
            ('staff',    'SELECT * FROM "GroupsSelect"()',                        '00000'),
            ('staff',    'SELECT "ClearStatistics"()',                            '42501'),
            ('staff',    'SELECT * FROM "UsersSelect"()',                         '42501'),
            ('staff',    'SELECT "UsersCreate"(''chkx'', ''Bosses'', ''pw'')',     '42501'),
            ('staff',    'SELECT "UsersChangePass"(session_user, ''pw'')',        '42501'),
            ('staff',    'SELECT "RightsUpdate"(6, 1, 1, 1)',                     '42501'),
            ('tech',     'SELECT "ClearStatistics"()',                            '42501'),
            ('tech',     'SELECT * FROM "UsersSelect"()',                         '42501'),
            ('boss',     'SELECT * FROM "UsersSelect"()',                         '00000'),
            ('boss',     'SELECT "UnControlClubTimer"(localtimestamp)',           '42501'),
            ('boss',     'SELECT "UnControlClubStart"(localtimestamp)',           '42501'),
            ('boss',     'SELECT "UnControlCompStart"(901, localtimestamp)',      '42501'),
            ('boss',     'SELECT "UnControlCompTimer"(901, localtimestamp)',      '42501'),
            ('boss',     'SELECT * FROM "SessionsReadUncontrolState"(localtimestamp)', '00000'),
            ('staff',    'SELECT "UnControlCompStart"(999999, localtimestamp)',   'P0002'),
            ('staff',    'SELECT "LogsInsert"(NULL, ''x'', localtimestamp)',      '22004'),
            ('staff',    'SELECT "RegistryInsert"(NULL, ''x'')',                  '22004')
        ) AS t (who, stmt, expected)
    LOOP
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.' || c.who));
        BEGIN
            EXECUTE c.stmt;
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        RESET SESSION AUTHORIZATION;
        IF v_got <> c.expected THEN
            RAISE EXCEPTION 'FAIL: % as %: got %, expected %', c.stmt, c.who, v_got, c.expected;
        END IF;
    END LOOP;
END
$$;

-- Logon information and rights of each group.
DO $$
DECLARE
    c      record;
    v_mgr  integer;
    v_date timestamp;
    v_fns  text;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('staff', 0, 'fnPassChange fnCompStart fnCompStop fnCompMove fnCompAdd fnCurrentReport fnRemont1 fnRemontLong fnSideline fnManualPrint fnShellMode fnSendMessage'),
            ('tech',  0, 'fnPassChange fnCompStart fnCompStop fnCompMove fnCompAdd fnCurrentReport fnRemont1 fnRemontLong fnSideline fnManualPrint fnShellMode fnSendMessage fnRemoteClientsManage'),
            ('boss',  1, 'fnPassChange fnCompStart fnCompStop fnCompMove fnCompAdd fnMainReport fnCurrentReport fnLastSessions fnClearStatistics fnRemont1 fnRemontLong fnBossOptions fnRemoteControl fnSideline fnManualPrint fnShellMode fnSendMessage fnRemoteClientsManage fnManagerRights')
        ) AS t (who, manager, fns)
    LOOP
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.' || c.who));
        SELECT g."isManager", g."Date" INTO v_mgr, v_date FROM "GetLogonInfo"() g;
        SELECT string_agg(f.name, ' ') INTO v_fns FROM "FunctionsSelect"() f;
        RESET SESSION AUTHORIZATION;
        IF v_mgr <> c.manager THEN
            RAISE EXCEPTION 'FAIL: GetLogonInfo as %: isManager %, expected %', c.who, v_mgr, c.manager;
        END IF;
        IF v_date <> date_trunc('second', v_date) OR abs(extract(epoch FROM v_date - localtimestamp)) > 2 THEN
            RAISE EXCEPTION 'FAIL: GetLogonInfo as %: Date % is not the database clock', c.who, v_date;
        END IF;
        IF v_fns <> c.fns THEN
            RAISE EXCEPTION 'FAIL: FunctionsSelect as %: %', c.who, v_fns;
        END IF;
    END LOOP;
END
$$;

-- Who may write which key of the store. A missing key is open to all;
-- an existing one follows the rules below.
DO $$
DECLARE
    c     record;
    v_got text;
    v_key text;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('staff', 'ClubName',                       'Mine',  '42501'),
            ('tech',  'ClubName',                       'Mine',  '42501'),
            ('boss',  'ClubName',                       'Ours',  '00000'),
            ('staff', 'ClubName',                       'Ours',  '00000'),  -- no change
            ('staff', 'NewKeyNobodyHasRead',            'dflt',  '00000'),
            ('staff', 'NewKeyNobodyHasRead',            'other', '42501'),
            ('staff', '<staff>\bShowTechCompsInfo',     '0',     '00000'),
            ('staff', '<staff>\bShowTechCompsInfo',     '1',     '00000'),
            ('tech',  '<staff>\bShowTechCompsInfo',     '0',     '42501'),
            ('staff', 'LastLogon<staff>',               'a',     '00000'),
            ('staff', 'LastLogon<staff>',               'b',     '00000'),
            ('tech',  'LastLogon<staff>',               'c',     '42501'),
            ('staff', 'dontshowManagerFirstLogon',      '1',     '42501'),
            ('boss',  'dontshowManagerFirstLogon',      '1',     '00000'),
            ('staff', 'TasksTemplate',                  'hl.exe/cs.exe', '00000'),
            ('staff', 'PrinterScanId',                  '3',     '00000'),
            ('staff', 'PrinterScanId',                  '1',     '42501'),  -- backwards
            ('staff', 'PrinterScanId',                  '4',     '42501'),  -- past the log
            ('staff', 'PrinterScanId',                  'abc',   '42501'),
            ('staff', 'BaseVersion',                    '3.6',   '42501'),
            ('boss',  'BaseVersion',                    '3.6',   '42501'),
            ('boss',  'BaseVersion',                    '3.7',   '00000')   -- no change
        ) AS t (who, k, v, expected)
    LOOP
        v_key := replace(c.k, '<staff>', current_setting('chk.staff'));
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.' || c.who));
        BEGIN
            PERFORM "RegistryInsert"(v_key, c.v);
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        RESET SESSION AUTHORIZATION;
        IF v_got <> c.expected THEN
            RAISE EXCEPTION 'FAIL: RegistryInsert(%, %) as %: got %, expected %', v_key, c.v, c.who, v_got, c.expected;
        END IF;
    END LOOP;
    IF (SELECT r.value FROM registry r WHERE r.key = 'BaseVersion') <> '3.7'
       OR (SELECT r.value FROM registry r WHERE r.key = 'PrinterScanId') <> '3' THEN
        RAISE EXCEPTION 'FAIL: a refused RegistryInsert changed the store';
    END IF;
END
$$;

-- Texts come back exactly as they went in: through the store and the log.
DO $$
DECLARE
    v_texts text[] := ARRAY[
        'it''s', E'back\\slash\\', 'say "hi"', E'\u041f\u0440\u0438\u0432\u0435\u0442 \u0451\u0401',
        E'line1\nline2\r\n', '', '''; DROP TABLE registry; --', repeat(chr(36), 2) || ' %s %I %L',
        repeat(E'a''b"c\\d\u0436;', 1000)];
    v_text text;
    v_got  text;
    v_n    integer := 0;
BEGIN
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.staff'));
    FOREACH v_text IN ARRAY v_texts LOOP
        v_n := v_n + 1;
        PERFORM "RegistryInsert"(session_user || E'\\text' || v_n, v_text);
        SELECT s."value" INTO v_got FROM "RegistrySelect"(session_user || E'\\text' || v_n) s;
        IF v_got IS DISTINCT FROM v_text THEN
            RAISE EXCEPTION 'FAIL: store round trip of text %', v_n;
        END IF;
        PERFORM "LogsInsert"(0, v_text, '2004-01-05 09:07:03.75');
    END LOOP;
    IF (SELECT count(*) FROM "RegistrySelect"('no such key')) <> 0 THEN
        RAISE EXCEPTION 'FAIL: RegistrySelect of a missing key returned a row';
    END IF;
    RESET SESSION AUTHORIZATION;
    IF (SELECT array_agg(l.message ORDER BY l.id) FROM logs l
         WHERE l.idusers = (SELECT u.id FROM users u WHERE u.name = current_setting('chk.staff'))
           AND l.moment = '2004-01-05 09:07:03') IS DISTINCT FROM v_texts THEN
        RAISE EXCEPTION 'FAIL: log round trip (or moment, caller) wrong';
    END IF;
END
$$;

-- Uncontrolled time, as the desk's server reports it and a manager reads it.
DO $$
DECLARE
    v_ids integer[];
    c     record;
BEGIN
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.staff'));
    PERFORM "UnControlClubStart"('2020-01-01 09:00:00');  -- first mark: no period
    PERFORM "UnControlClubTimer"('2020-01-01 09:00:05');
    PERFORM "UnControlClubTimer"('2020-01-01 09:00:10');
    PERFORM "UnControlClubStart"('2020-01-01 09:30:00');  -- unwatched 09:00:10-09:30
    PERFORM "UnControlCompTimer"(902, '2020-01-01 09:31:00');  -- no period yet: nothing
    PERFORM "UnControlCompStart"(901, '2020-01-01 10:00:00');
    PERFORM "UnControlCompTimer"(901, '2020-01-01 10:00:05');
    PERFORM "UnControlCompTimer"(901, '2020-01-01 10:00:10.9');
    PERFORM "UnControlCompTimer"(901, '2020-01-01 10:00:02');  -- late mark: stop stays
    PERFORM "UnControlCompStart"(902, '2020-01-01 10:00:00');
    PERFORM "UnControlCompStart"(902, '2020-01-01 11:00:00');
    RESET SESSION AUTHORIZATION;

    IF (SELECT array_agg(ROW(start, stop)::text) FROM uncontrolclub) IS DISTINCT FROM
       ARRAY[ROW('2020-01-01 09:00:10'::timestamp, '2020-01-01 09:30:00'::timestamp)::text] THEN
        RAISE EXCEPTION 'FAIL: club periods %', (SELECT array_agg(ROW(start, stop)::text) FROM uncontrolclub);
    END IF;
    IF (SELECT count(*) FROM uncontrolcomp WHERE idcomputers = 902) <> 2
       OR (SELECT stop FROM uncontrolcomp WHERE idcomputers = 901) <> '2020-01-01 10:00:10' THEN
        RAISE EXCEPTION 'FAIL: computer periods';
    END IF;

    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.boss'));
    FOR c IN
        SELECT * FROM (VALUES
            ('2020-01-01 09:59:59'::timestamp, '{}'::integer[]),
            ('2020-01-01 10:00:00', '{901,902}'),
            ('2020-01-01 10:00:15', '{901,902}'),   -- 902 stopped at 10:00:00
            ('2020-01-01 10:00:16', '{901}'),
            ('2020-01-01 10:00:25', '{901}'),       -- 901 stopped at 10:00:10
            ('2020-01-01 10:00:26', '{}'),
            ('2020-01-01 11:00:10', '{902}')
        ) AS t (at, expected)
    LOOP
        SELECT coalesce(array_agg(s."idComputers" ORDER BY s."idComputers"), '{}')
          INTO v_ids FROM "SessionsReadUncontrolState"(c.at) s;
        IF v_ids <> c.expected THEN
            RAISE EXCEPTION 'FAIL: SessionsReadUncontrolState(%) gave %, expected %', c.at, v_ids, c.expected;
        END IF;
    END LOOP;
    RESET SESSION AUTHORIZATION;
END
$$;

-- The rights page.
DO $$
DECLARE
    c     record;
    v_got text;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('boss',  2, 0, 1, 1, '00000'),   -- fnCompStart: staff loses it
            ('boss',  2, 1, 1, 1, '00000'),
            ('boss',  6, 1, 0, 1, '42501'),   -- fnMainReport is management only
            ('boss',  8, 0, 1, 1, '42501'),   -- fnLastSessions too
            ('boss', 12, 0, 0, 1, '00000'),   -- no change is fine
            ('boss', 19, 0, 0, 1, '42501'),   -- fnManagerRights never changes
            ('boss',  2, 1, 1, 0, '42501'),   -- management keeps every right
            ('boss',  2, 2, 1, 1, '22023'),
            ('boss', 99, 0, 0, 1, 'P0002'),
            ('tech', 18, 1, 1, 1, '42501')
        ) AS t (who, id, ops, adm, bos, expected)
    LOOP
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.' || c.who));
        BEGIN
            PERFORM "RightsUpdate"(c.id, c.ops, c.adm, c.bos);
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        RESET SESSION AUTHORIZATION;
        IF v_got <> c.expected THEN
            RAISE EXCEPTION 'FAIL: RightsUpdate(%, %, %, %) as %: got %, expected %',
                c.id, c.ops, c.adm, c.bos, c.who, v_got, c.expected;
        END IF;
    END LOOP;
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.tech'));
    IF NOT EXISTS (SELECT 1 FROM "RightsSelect"() r
                    WHERE r.name = 'fnCompStart' AND r."rOperators" = 1 AND r."rAdmins" = 1 AND r."rBosses" = 1) THEN
        RAISE EXCEPTION 'FAIL: RightsSelect after updates';
    END IF;
    RESET SESSION AUTHORIZATION;
END
$$;

-- Logins: creating, deleting, passwords.
DO $$
DECLARE
    c       record;
    v_got   text;
    v_boss  integer;
    v_new   text := current_setting('chk.staff') || 'x';
BEGIN
    SELECT u.id INTO v_boss FROM users u WHERE u.name = current_setting('chk.boss');
    FOR c IN
        SELECT * FROM (VALUES
            ('boss',  format('SELECT "UsersCreate"(%L, ''Admins'', ''p'')', v_new), '00000'),
            ('boss',  format('SELECT "UsersCreate"(%L, ''Admins'', ''p'')', v_new), '42710'),
            ('boss',  'SELECT "UsersCreate"(''postgres'', ''Admins'', ''p'')',           '42710'),
            ('boss',  'SELECT "UsersCreate"(''zk_owner'', ''Admins'', ''p'')',           '22023'),
            ('boss',  'SELECT "UsersCreate"(''pg_monitor'', ''Admins'', ''p'')',         '22023'),
            ('boss',  'SELECT "UsersCreate"(E''a\\b'', ''Admins'', ''p'')',              '22023'),
            ('boss',  format('SELECT "UsersCreate"(%L, ''Admins'', ''p'')', repeat('n', 64)), '22023'),
            ('boss',  'SELECT "UsersCreate"(''chknewlogin'', ''Nobody'', ''p'')',        '22023'),
            ('boss',  'SELECT "UsersCreate"(''chknewlogin'', ''Admins'', '''')',         '22023'),
            ('boss',  format('SELECT "UsersChangePass"(%L, ''q'')', v_new),               '00000'),
            ('boss',  'SELECT "UsersChangePass"(''postgres'', ''q'')',                   'P0002'),
            ('boss',  format('SELECT "UsersDelete"(%s)', v_boss),                        '42501'),
            ('boss',  'SELECT "UsersDelete"(999999)',                                    'P0002'),
            ('staff', 'SELECT "secChangePass"(''wrong'', ''new pw'')',                   '28P01'),
            ('staff', 'SELECT "secChangePass"(''staff pw'', '''')',                      '22023'),
            ('staff', 'SELECT "secChangePass"(''staff pw'', E''\u043d\u043e\u0432\u044b\u0439 pw'')', '00000'),
            ('staff', 'SELECT "secChangePass"(E''\u043d\u043e\u0432\u044b\u0439 pw'', ''staff pw'')', '00000')
        ) AS t (who, stmt, expected)
    LOOP
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.' || c.who));
        BEGIN
            EXECUTE c.stmt;
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        RESET SESSION AUTHORIZATION;
        IF v_got <> c.expected THEN
            RAISE EXCEPTION 'FAIL: % as %: got %, expected %', c.stmt, c.who, v_got, c.expected;
        END IF;
    END LOOP;

    IF NOT EXISTS (SELECT 1 FROM pg_roles r WHERE r.rolname = v_new AND r.rolcanlogin)
       OR NOT pg_has_role(v_new, 'zk_technical', 'MEMBER') THEN
        RAISE EXCEPTION 'FAIL: UsersCreate did not make a technical login';
    END IF;

    -- a deleted login loses its logon and everything it could call
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.boss'));
    PERFORM "UsersDelete"((SELECT u.id FROM "UsersSelect"() u WHERE u.name = v_new));
    IF EXISTS (SELECT 1 FROM "UsersSelect"() u WHERE u.name = v_new) THEN
        RAISE EXCEPTION 'FAIL: UsersSelect still lists a deleted login';
    END IF;
    RESET SESSION AUTHORIZATION;
    IF EXISTS (SELECT 1 FROM pg_roles r WHERE r.rolname = v_new AND r.rolcanlogin)
       OR pg_has_role(v_new, 'zk_technical', 'MEMBER') THEN
        RAISE EXCEPTION 'FAIL: UsersDelete left the role able to log on';
    END IF;
    EXECUTE format('SET SESSION AUTHORIZATION %I', v_new);
    BEGIN
        PERFORM "RegistrySelect"('BaseVersion');
        v_got := '00000';
    EXCEPTION WHEN OTHERS THEN
        v_got := SQLSTATE;
    END;
    RESET SESSION AUTHORIZATION;
    -- outside its group it does not even see the functions (42883)
    IF v_got NOT IN ('42501', '42883') THEN
        RAISE EXCEPTION 'FAIL: a deleted login can still call: %', v_got;
    END IF;

    -- and comes back under its old role and id when created again
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.boss'));
    PERFORM "UsersCreate"(v_new, 'Operators', 'again');
    RESET SESSION AUTHORIZATION;
    IF (SELECT count(*) FROM users u WHERE u.name = v_new AND u.isdelete = 0 AND u.idusersgroup = 1) <> 1 THEN
        RAISE EXCEPTION 'FAIL: re-creating a deleted login';
    END IF;
END
$$;

-- Clearing the statistics keeps what still runs and what is still owed.
DO $$
BEGIN
    -- a print job the scan has not reached (PrinterScanId is 3 now) and a
    -- computer that is silent right now
    INSERT INTO printlog (id, ip, ppages) VALUES (4, '10.0.0.2', 1);
    INSERT INTO uncontrolcomp (idcomputers, start, stop)
        VALUES (902, localtimestamp(0) - interval '1 minute', localtimestamp(0));
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.staff'));
    PERFORM "OnInitDatabase"();
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.boss'));
    PERFORM "ClearStatistics"();
    RESET SESSION AUTHORIZATION;
    IF (SELECT array_agg(id ORDER BY id) FROM sessions) IS DISTINCT FROM ARRAY[901]
       OR (SELECT count(*) FROM sessionsadd) <> 1
       OR EXISTS (SELECT 1 FROM logs) OR EXISTS (SELECT 1 FROM shifts)
       OR EXISTS (SELECT 1 FROM journalop) OR EXISTS (SELECT 1 FROM uncontrolclub)
       OR (SELECT array_agg(id ORDER BY id) FROM printlog) IS DISTINCT FROM ARRAY[4]
       OR (SELECT array_agg(idcomputers) FROM uncontrolcomp) IS DISTINCT FROM ARRAY[902] THEN
        RAISE EXCEPTION 'FAIL: ClearStatistics deleted the wrong rows';
    END IF;
    IF (SELECT value FROM registry WHERE key = 'BaseVersion') <> '3.7'
       OR (SELECT count(*) FROM computers) <> 2 THEN
        RAISE EXCEPTION 'FAIL: ClearStatistics touched the configuration';
    END IF;
END
$$;

-- Fixtures of the computers, tariffs and sessions checks: computers 11 to
-- 18 (17 removed), tariffs whose list order is not their id order (one
-- removed), and two accounts (one removed, the other holding 100 for the
-- sessions it pays for).
INSERT INTO computers (id, number, ipaddress, isdelete) VALUES
    (911, 11, '10.0.1.11', 0), (912, 12, '10.0.1.12', 0), (913, 13, '10.0.1.13', 0),
    (914, 14, '10.0.1.14', 0), (915, 15, '10.0.1.15', 0), (916, 16, '10.0.1.16', 0),
    (917, 17, '10.0.1.17', 1), (918, 18, '10.0.1.18', 0);
INSERT INTO tarifs (id, name, internet, calctraffic, roundtime, roundmoney, sortorder, isdelete) VALUES
    (901, 'Day', 1, 0, 60, 1, 2, 0), (902, 'Night', 0, 1, 300, 0.5, 1, 0), (903, 'Old', 0, 0, 60, 1, 0, 1);
INSERT INTO tarifsvariants (id, idtarifs, name, start, stop, cost, ispacket, daysofweek, condition) VALUES
    (903, 901, 'Packet', '22:00', '06:00', 100, 1, '67', ''),
    (901, 901, 'Morning', '10:00', '13:00', 30, 0, '12345', ''),
    (902, 901, 'Evening', '18:00', '00:00', 60, 0, '1234567', '>=/60'),
    (904, 902, 'All day', '00:00', '00:00', 20, 0, '1234567', '');
INSERT INTO accounts (id, name, isdelete) VALUES (901, 'chk customer', 0), (902, 'chk gone', 1);
DO $$
BEGIN
    PERFORM zk_account_move(901, 100, 'correction', NULL, '2000-01-01', u.id)
       FROM users u WHERE u.name = current_setting('chk.boss');
END
$$;

-- The computers page: who may change the list and what is refused.
DO $$
DECLARE
    c     record;
    v_got text;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('stranger', 'SELECT * FROM "ComputersSelect"()',                       '42501'),
            ('staff',    'SELECT * FROM "ComputersSelect"()',                       '00000'),
            ('boss',     'SELECT * FROM "ComputersSelect"()',                       '00000'),
            ('staff',    'SELECT "ComputersAdd"(21, ''10.0.2.21'', 0)',             '42501'),
            ('tech',     'SELECT "ComputersAdd"(21, ''10.0.2.21'', 0)',             '42501'),
            ('stranger', 'SELECT "ComputersAdd"(21, ''10.0.2.21'', 0)',             '42501'),
            ('boss',     'SELECT "ComputersAdd"(21, ''10.0.2.21'', 0)',             '00000'),
            ('boss',     'SELECT "ComputersAdd"(21, ''10.0.2.99'', 1)',             '23505'),
            ('boss',     'SELECT "ComputersAdd"(17, ''10.0.2.17'', 1)',             '00000'),  -- 17 was removed
            ('boss',     'SELECT "ComputersAdd"(22, ''  '', 0)',                    '22023'),
            ('boss',     'SELECT "ComputersAdd"(22, ''10.0.2.22'', 2)',             '22023'),
            ('boss',     'SELECT "ComputersAdd"(NULL, ''10.0.2.22'', 0)',           '22004'),
            ('boss',     'SELECT "ComputersAdd"(22, NULL, 0)',                      '22004'),
            ('boss',     'SELECT "ComputersUpdate"(918, 11, ''10.0.1.18'', 0)',     '23505'),
            ('boss',     'SELECT "ComputersUpdate"(918, 18, ''10.0.1.180'', 1)',    '00000'),  -- keeps its number
            ('boss',     'SELECT "ComputersUpdate"(917, 19, ''10.0.1.17'', 0)',     'P0002'),  -- removed
            ('boss',     'SELECT "ComputersUpdate"(999999, 19, ''10.0.1.19'', 0)',  'P0002'),
            ('boss',     'SELECT "ComputersUpdate"(918, 18, '''', 0)',              '22023'),
            ('staff',    'SELECT "ComputersUpdate"(918, 18, ''10.0.1.18'', 0)',     '42501'),
            ('staff',    'SELECT "ComputersDelete"(918)',                           '42501'),
            ('boss',     'SELECT "ComputersDelete"(901)',                           '55006'),  -- a session runs on it
            ('boss',     'SELECT "ComputersDelete"(918)',                           '00000'),
            ('boss',     'SELECT "ComputersDelete"(918)',                           'P0002'),
            ('boss',     'SELECT "ComputersAdd"(18, ''10.0.1.18'', 0)',             '00000')   -- the number is free again
        ) AS t (who, stmt, expected)
    LOOP
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.' || c.who));
        BEGIN
            EXECUTE c.stmt;
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        RESET SESSION AUTHORIZATION;
        IF v_got <> c.expected THEN
            RAISE EXCEPTION 'FAIL: % as %: got %, expected %', c.stmt, c.who, v_got, c.expected;
        END IF;
    END LOOP;

    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.staff'));
    SELECT string_agg(format('%s %s %s', l.number, l.ipaddress, l.vip), ', ' ORDER BY l.n) INTO v_got
      FROM "ComputersSelect"() WITH ORDINALITY AS l (id, number, ipaddress, vip, n);
    RESET SESSION AUTHORIZATION;
    IF v_got IS DISTINCT FROM '1 10.0.0.1 0, 2 10.0.0.2 0, 11 10.0.1.11 0, 12 10.0.1.12 0, 13 10.0.1.13 0, '
                              '14 10.0.1.14 0, 15 10.0.1.15 0, 16 10.0.1.16 0, 17 10.0.2.17 1, 18 10.0.1.18 0, 21 10.0.2.21 0' THEN
        RAISE EXCEPTION 'FAIL: ComputersSelect gave %', v_got;
    END IF;
    IF (SELECT ROW(k.ipaddress, k.isvip, k.isdelete)::text FROM computers k WHERE k.id = 918)
       <> ROW('10.0.1.180', 1, 1)::text THEN
        RAISE EXCEPTION 'FAIL: a removed computer must keep its row as it was';
    END IF;
END
$$;

-- Tariffs as the server loads them: list order, no repair tariff, no
-- removed tariff; variants in row order with times of day.
DO $$
DECLARE
    c     record;
    v_got text;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('stranger', 'SELECT * FROM "TarifsSelect"()',                 '42501'),
            ('stranger', 'SELECT * FROM "TarifsVariantsSelect"(901)',      '42501'),
            ('staff',    'SELECT * FROM "TarifsVariantsSelect"(NULL)',     '22004'),
            ('boss',     'SELECT * FROM "TarifsSelect"()',                 '00000')
        ) AS t (who, stmt, expected)
    LOOP
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.' || c.who));
        BEGIN
            EXECUTE c.stmt;
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        RESET SESSION AUTHORIZATION;
        IF v_got <> c.expected THEN
            RAISE EXCEPTION 'FAIL: % as %: got %, expected %', c.stmt, c.who, v_got, c.expected;
        END IF;
    END LOOP;

    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.tech'));
    FOR c IN
        SELECT * FROM (VALUES
            ('tariffs', '902 Night 0 1 300 0.5000 | 901 Day 1 0 60 1.0000'),
            ('901',     '901 Morning 10:00:00 13:00:00 30.0000 0 12345  | '
                        '902 Evening 18:00:00 00:00:00 60.0000 0 1234567 >=/60 | '
                        '903 Packet 22:00:00 06:00:00 100.0000 1 67 '),
            ('902',     '904 All day 00:00:00 00:00:00 20.0000 0 1234567 '),
            ('0',       NULL),
            ('999999',  NULL)
        ) AS t (what, expected)
    LOOP
        IF c.what = 'tariffs' THEN
            SELECT string_agg(format('%s %s %s %s %s %s', l.id, l.name, l.internet, l.calctraffic, l.roundtime,
                                     l.roundmoney), ' | ' ORDER BY l.n) INTO v_got
              FROM "TarifsSelect"() WITH ORDINALITY AS l (id, name, internet, calctraffic, roundtime, roundmoney, n);
        ELSE
            SELECT string_agg(format('%s %s %s %s %s %s %s %s', l.id, l.name, l.start, l.stop, l.cost, l.ispacket,
                                     l.daysofweek, l.condition), ' | ' ORDER BY l.n) INTO v_got
              FROM "TarifsVariantsSelect"(c.what::integer) WITH ORDINALITY
                   AS l (id, name, start, stop, cost, ispacket, daysofweek, condition, n);
        END IF;
        IF v_got IS DISTINCT FROM c.expected THEN
            RESET SESSION AUTHORIZATION;
            RAISE EXCEPTION 'FAIL: tariffs %: got %, expected %', c.what, v_got, c.expected;
        END IF;
    END LOOP;
    RESET SESSION AUTHORIZATION;
END
$$;

-- Who may start, pay, move, save and stop sessions, and what a start
-- refuses. Rights listed under "revoke" are taken from staff and technical
-- staff for that one call. <sess> and <part> stand for a session made
-- here and its current part (its last part once it is stopped).
DO $$
DECLARE
    c      record;
    v_got  text;
    v_sess integer;
    v_stmt text;
    v_row  record;
BEGIN
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.staff'));
    SELECT g."idSessions" INTO v_sess
      FROM "SessionsGo"(0, 911, 901, 0, 0, 0, 10, 'rights', localtimestamp(0) - interval '1 hour',
                        localtimestamp(0) + interval '1 hour', 10, 0, 0) g;
    RESET SESSION AUTHORIZATION;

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
            ('staff', '{fnCompStart,fnCompStop,fnCompMove,fnCompAdd}', 'SELECT "SessionsUpdate"(<sess>, 100, 1, <part>, localtimestamp(0) + interval ''3 hours'')', '00000'),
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
        SELECT a.id INTO v_got FROM sessionsadd a WHERE a.idsessions = v_sess ORDER BY a.closed, a.id DESC LIMIT 1;
        v_stmt := replace(replace(c.stmt, '<sess>', v_sess::text), '<part>', v_got);
        UPDATE functions f SET roperators = 0, radmins = 0 WHERE f.name = ANY (c.revoke::text[]);
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.' || c.who));
        BEGIN
            EXECUTE v_stmt;
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        RESET SESSION AUTHORIZATION;
        UPDATE functions f SET roperators = 1, radmins = 1 WHERE f.name = ANY (c.revoke::text[]);
        IF v_got <> c.expected THEN
            RAISE EXCEPTION 'FAIL: % as % without %: got %, expected %', v_stmt, c.who, c.revoke, v_got, c.expected;
        END IF;
    END LOOP;

    SELECT s.*, st.name AS starter, sp.name AS stopper INTO v_row
      FROM sessions s
      JOIN users st ON st.id = s.operator
      JOIN users sp ON sp.id = s.stopoperator
     WHERE s.id = v_sess;
    IF v_row.traffic <> 101 OR v_row.printed <> 2 OR v_row.payed <> 11 OR v_row.cost <> 5
       OR v_row.stopped <> 1 OR v_row.autostop <> 0 OR v_row.stop <> localtimestamp(0) OR v_row.idclients IS NOT NULL
       OR v_row.starter <> current_setting('chk.staff') OR v_row.stopper <> current_setting('chk.tech') THEN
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
    v_n     timestamp without time zone := localtimestamp(0);
    v_ids   integer[] := '{}';
    v_names text[] := '{}';
    v_a     integer;
    v_b     integer;
    v_c     integer;
    v_d     integer;
    v_f     integer;
    v_e     integer;
    v_e2    integer;
    v_g     integer;
    v_h     integer;
    v_mine  integer[];
    v_part  integer;
    v_got   text;
    v_stmt  text;
    c       record;
    r       record;
BEGIN
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.staff'));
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
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.' || c.who));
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
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.boss'));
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
    -- part even when the server names the part it knew before the swap.
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.staff'));
    PERFORM "SessionsUpdate"(v_b, 1000, 2, v_ids[array_position(v_names, 'b1')], v_n + interval '50 minutes');
    PERFORM "SessionsUpdate"(v_b, 500, 1, v_ids[array_position(v_names, 'b2')], v_n + interval '45 minutes');
    SELECT format('%s %s %s %s', s.traffic, s.printed, s.stop, v_names[array_position(v_ids, s."idSessionsAdd")])
      INTO v_got FROM "SessionsSelect"(v_n) s WHERE s."idSessions" = v_b;
    RESET SESSION AUTHORIZATION;
    IF v_got IS DISTINCT FROM format('1500 3 %s b2', v_n + interval '45 minutes')
       OR (SELECT a.stop FROM sessionsadd a WHERE a.id = v_ids[array_position(v_names, 'b1')]) <> v_n THEN
        RAISE EXCEPTION 'FAIL: SessionsUpdate gave %', v_got;
    END IF;

    -- what paying, moving, saving, stopping and removing refuse
    FOR c IN
        SELECT * FROM (VALUES
            ('staff', 'SessionsAddMoney(<A>, <a1>, <n> + interval ''70 minutes'', 1, <n>)',   '55000'),  -- not current
            ('staff', 'SessionsAddMoney(<B>, <a4>, <n> + interval ''70 minutes'', 1, <n>)',   'P0002'),  -- A''s part
            ('staff', 'SessionsAddMoney(<A>, 999999, <n> + interval ''70 minutes'', 1, <n>)', 'P0002'),
            ('staff', 'SessionsAddMoney(<A>, <a4>, <n> + interval ''70 minutes'', 0, <n>)',   '22023'),
            ('staff', 'SessionsAddMoney(<A>, <a4>, <n> - interval ''10 minutes'', 1, <n>)',   '22023'),
            ('staff', 'SessionsAddMoney(<A>, <a4>, <n> + interval ''70 minutes'', NULL, <n>)', '22004'),
            ('staff', 'SessionsAddMoney(<D>, <d1>, <n> + interval ''10 minutes'', 1, <n>)',   '55000'),  -- time is up
            ('staff', 'SessionsAddMoney(<C>, <c1>, <n> + interval ''10 minutes'', 1, <n> - interval ''5 minutes'')', '55000'),  -- stopped
            ('staff', 'SessionsMoveComps(<c1>, 913)',    '55000'),
            ('staff', 'SessionsMoveComps(<d1>, 913)',    '55000'),
            ('staff', 'SessionsMoveComps(<a2>, 913)',    '55000'),
            ('staff', 'SessionsMoveComps(<a4>, 914)',    '22023'),
            ('staff', 'SessionsMoveComps(<a4>, 999999)', 'P0002'),
            ('staff', 'SessionsMoveComps(<a4>, 917)',    'P0002'),
            ('staff', 'SessionsMoveComps(999999, 913)',  'P0002'),
            ('staff', 'SessionsStopIt(<c1>, <n>, 3)',    '55000'),
            ('staff', 'SessionsStopIt(<a1>, <n>, 3)',    '55000'),
            ('staff', 'SessionsStopIt(999999, <n>, 3)',  'P0002'),
            ('staff', 'SessionsUpdate(<A>, 1, 1, <b2>, <n>)',   'P0002'),
            ('staff', 'SessionsUpdate(999999, 1, 1, <a4>, <n>)', 'P0002'),
            ('staff', 'SessionsUpdate(<A>, -1, 0, <a4>, <n>)',  '22023'),
            ('staff', 'SessionsUpdate(<A>, 0, -1, <a4>, <n>)',  '22023'),
            ('boss',  'ComputersDelete(914)',            '55006'),
            ('boss',  'ComputersDelete(912)',            '55006')   -- D is over but not closed yet
        ) AS t (who, stmt, expected)
    LOOP
        v_stmt := 'SELECT "' || replace(c.stmt, '(', '"(');
        v_stmt := replace(v_stmt, '<n>', quote_literal(v_n) || '::timestamp');
        FOR r IN SELECT unnest(ARRAY['A', 'B', 'C', 'D']) AS k, unnest(v_mine) AS id LOOP
            v_stmt := replace(v_stmt, '<' || r.k || '>', r.id::text);
        END LOOP;
        FOR r IN SELECT unnest(v_names) AS k, unnest(v_ids) AS id LOOP
            v_stmt := replace(v_stmt, '<' || r.k || '>', r.id::text);
        END LOOP;
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.' || c.who));
        BEGIN
            EXECUTE v_stmt;
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        RESET SESSION AUTHORIZATION;
        IF v_got <> c.expected THEN
            RAISE EXCEPTION 'FAIL: % as %: got %, expected %', v_stmt, c.who, v_got, c.expected;
        END IF;
    END LOOP;

    -- A start may be dated back over a session already stopped (a packet
    -- begun yesterday). The computer can go once nothing runs on it, and
    -- looking back then leaves its sessions out.
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.staff'));
    SELECT g."idSessions", g."idSessionsAdd" INTO v_f, v_part FROM "SessionsGo"(0, 915, 901, 0, 0, 0, 5, 'F',
        v_n - interval '5 minutes', v_n + interval '30 minutes', 5, 903, 0) g;
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.boss'));
    BEGIN
        PERFORM "ComputersDelete"(915);
        v_got := '00000';
    EXCEPTION WHEN OTHERS THEN
        v_got := SQLSTATE;
    END;
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.staff'));
    PERFORM "SessionsStopIt"(v_part, v_n, 5);
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.boss'));
    PERFORM "ComputersDelete"(915);
    SELECT string_agg(s.description, ' ' ORDER BY s."idSessions") INTO v_stmt
      FROM "SessionsSelect"(v_n - interval '6 minutes') s WHERE s."idSessions" = ANY (v_mine);
    RESET SESSION AUTHORIZATION;
    IF v_got <> '55006' OR v_stmt IS DISTINCT FROM 'A B' THEN
        RAISE EXCEPTION 'FAIL: removing a computer: % / %', v_got, v_stmt;
    END IF;

    -- The server's own stop of sessions whose time is up needs no stop
    -- right, but nobody stops a running session through it.
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.staff'));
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
        UPDATE functions f SET roperators = 0, radmins = 0 WHERE f.name = ANY (c.revoke::text[]);
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.' || c.who));
        BEGIN
            PERFORM "SessionsStopIt"(v_part, (SELECT s.stop FROM "SessionsSelect"(v_n) s WHERE s."idSessions" = c.sess),
                                     2, c.auto);
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        RESET SESSION AUTHORIZATION;
        UPDATE functions f SET roperators = 1, radmins = 1 WHERE f.name = ANY (c.revoke::text[]);
        IF v_got <> c.expected THEN
            RAISE EXCEPTION 'FAIL: automatic stop of % as % without %: got %, expected %', c.sess, c.who, c.revoke,
                v_got, c.expected;
        END IF;
    END LOOP;
    IF (SELECT array_agg(ROW(s.stop, s.stopped, s.autostop, s.cost, u.name)::text ORDER BY s.id)
          FROM sessions s JOIN users u ON u.id = s.stopoperator WHERE s.id IN (v_e, v_e2))
       IS DISTINCT FROM ARRAY[ROW(v_n + interval '30 seconds', 1, 1, 2.0000, current_setting('chk.staff'))::text,
                              ROW(v_n + interval '2 minutes', 1, 1, 2.0000, current_setting('chk.tech'))::text] THEN
        RAISE EXCEPTION 'FAIL: automatic stops were written wrong';
    END IF;

    -- A session runs no longer than its planned stop, and a part never
    -- ends before it began, whatever stop the caller sends.
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.staff'));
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

    -- What every change keeps: a session not stopped has exactly one
    -- current part, whose planned stop is the session's; a stopped one has
    -- none, and its last part ends at its stop.
    IF EXISTS (SELECT 1 FROM sessions s
                WHERE (s.stopped = 0) <> (SELECT count(*) = 1 FROM sessionsadd a WHERE a.idsessions = s.id AND a.closed = 0)
                   OR s.stop <> (SELECT a.stop FROM sessionsadd a WHERE a.idsessions = s.id ORDER BY a.id DESC LIMIT 1)
                   OR s.payed <> (SELECT sum(a.money) FROM sessionsadd a WHERE a.idsessions = s.id)) THEN
        RAISE EXCEPTION 'FAIL: a session disagrees with its parts';
    END IF;
END
$$;

-- Accounts: who may call what. The desk's writes are open to staff and
-- technical logins that hold fnCompStart and to the management; the
-- discount table changes only with fnBossOptions. Every call works on an
-- account of its own that holds 100, and on a discount table of one row
-- (id 951: 700 -> 7). Rights listed under "revoke" are taken from staff
-- and technical staff for that one call.
DO $$
DECLARE
    c      record;
    v_got  text;
    v_acc  integer;
    v_boss integer;
    v_stmt text;
BEGIN
    SELECT u.id INTO v_boss FROM users u WHERE u.name = current_setting('chk.boss');
    FOR c IN
        SELECT f.stmt, g.who, g.revoke,
               CASE f.kind WHEN 'read' THEN g.read WHEN 'desk' THEN g.desk ELSE g.settings END AS expected
          FROM (VALUES
              ('read',     'SELECT * FROM "AccountsSelect"()'),
              ('read',     'SELECT * FROM "AccountsSelect"(<acc>)'),
              ('read',     'SELECT * FROM "AccountsDiscountSelect"()'),
              ('desk',     'SELECT * FROM "AccountsNew"(repeat(''0123'', 20))'),
              ('desk',     'SELECT "AccountsUpdate"(<acc>, ''chk rights <acc>'', '''', ''a@b'', ''1'', 1, 0, 1, 5, 10)'),
              ('desk',     'SELECT "AccountsDelete"(<acc>)'),
              ('desk',     'SELECT "AccountsUpdateCodes"(<acc>, repeat(''9876'', 20))'),
              ('desk',     'SELECT "AccountsUnblock"(<acc>)'),
              ('desk',     'SELECT "AccountsMoneyPay"(<acc>, 10, localtimestamp)'),
              ('desk',     'SELECT "AccountsMoneyReturn"(<acc>, 10, localtimestamp)'),
              ('settings', 'SELECT "AccountsDiscountInsert"(500, 5)'),
              ('settings', 'SELECT "AccountsDiscountUpdate"(951, 600, 6)'),
              ('settings', 'SELECT "AccountsDiscountDelete"(700)')
          ) AS f (kind, stmt),
          (VALUES
              ('stranger', '{}',            '42501', '42501', '42501'),
              ('staff',    '{}',            '00000', '00000', '42501'),
              ('tech',     '{}',            '00000', '00000', '42501'),
              ('boss',     '{}',            '00000', '00000', '00000'),
              ('staff',    '{fnCompStart}', '00000', '42501', '42501'),
              ('tech',     '{fnCompStart}', '00000', '42501', '42501')
          ) AS g (who, revoke, read, desk, settings)
    LOOP
        INSERT INTO accounts (name) VALUES ('') RETURNING id INTO v_acc;
        PERFORM zk_account_move(v_acc, 100, 'correction', NULL, '2000-01-01', v_boss);
        DELETE FROM accountsdiscount;
        INSERT INTO accountsdiscount (id, summary, discount) VALUES (951, 700, 7);
        v_stmt := replace(c.stmt, '<acc>', v_acc::text);
        UPDATE functions f SET roperators = 0, radmins = 0 WHERE f.name = ANY (c.revoke::text[]);
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.' || c.who));
        BEGIN
            EXECUTE v_stmt;
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        RESET SESSION AUTHORIZATION;
        UPDATE functions f SET roperators = 1, radmins = 1 WHERE f.name = ANY (c.revoke::text[]);
        IF v_got <> c.expected THEN
            RAISE EXCEPTION 'FAIL: % as % without %: got %, expected %', v_stmt, c.who, c.revoke, v_got, c.expected;
        END IF;
    END LOOP;
    DELETE FROM accountsdiscount;
END
$$;

-- New accounts, their codes and the other fields; what is refused.
DO $$
DECLARE
    c     record;
    v_got text;
    v_id  integer;
    v_ids integer[];
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('SELECT * FROM "AccountsNew"(repeat(''0123'', 20))',              '00000'),
            ('SELECT * FROM "AccountsNew"(repeat(''1'', 79))',                 '22023'),
            ('SELECT * FROM "AccountsNew"(repeat(''1'', 81))',                 '22023'),
            ('SELECT * FROM "AccountsNew"(repeat(''1'', 79) || ''a'')',        '22023'),
            ('SELECT * FROM "AccountsNew"(repeat(''1'', 80) || E''\n'')',      '22023'),
            ('SELECT * FROM "AccountsNew"('''')',                              '22023'),
            ('SELECT * FROM "AccountsNew"(NULL)',                              '22004'),
            ('SELECT "AccountsUpdateCodes"(901, repeat(''5'', 80))',           '00000'),
            ('SELECT "AccountsUpdateCodes"(901, repeat(''5'', 78))',           '22023'),
            ('SELECT "AccountsUpdateCodes"(901, NULL)',                        '22004'),
            ('SELECT "AccountsUpdateCodes"(902, repeat(''5'', 80))',           'P0002'),  -- deleted
            ('SELECT "AccountsUpdateCodes"(999999, repeat(''5'', 80))',        'P0002'),
            ('SELECT "AccountsUnblock"(902)',                                  'P0002'),
            ('SELECT "AccountsUnblock"(NULL)',                                 '22004'),
            ('SELECT "AccountsMoneyPay"(NULL, 1, localtimestamp)',             '22004'),
            ('SELECT "AccountsDelete"(902)',                                   'P0002'),
            ('SELECT "AccountsDelete"(999999)',                                'P0002'),
            ('SELECT "AccountsUpdate"(902, ''x'', '''', '''', '''', 1, 0, 0, 0, 0)',            'P0002'),
            ('SELECT "AccountsUpdate"(901, ''chk customer'', '''', '''', '''', 2, 0, 0, 0, 0)', '22023'),
            ('SELECT "AccountsUpdate"(901, ''chk customer'', '''', '''', '''', 1, NULL, 0, 0, 0)', '22023'),
            ('SELECT "AccountsUpdate"(901, ''chk customer'', '''', '''', '''', 1, 0, -1, 0, 0)', '22023'),
            ('SELECT "AccountsUpdate"(901, ''chk customer'', '''', '''', '''', 1, 0, 0, 101, 0)', '22023'),
            ('SELECT "AccountsUpdate"(901, ''chk customer'', '''', '''', '''', 1, 0, 0, -1, 0)', '22023'),
            ('SELECT "AccountsUpdate"(901, ''chk customer'', '''', '''', '''', 1, 0, 0, NULL, 0)', '22004'),
            ('SELECT "AccountsUpdate"(901, ''chk customer'', '''', '''', '''', 1, 0, 0, 0, ''NaN'')', '22023'),
            ('SELECT "AccountsUpdate"(901, ''chk customer'', '''', '''', '''', 1, 0, 0, 0, 1e10)', '22023'),
            ('SELECT "AccountsUpdate"(901, ''chk customer'', '''', '''', '''', 1, 0, 0, 0, NULL)', '22004')
        ) AS t (stmt, expected)
    LOOP
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.staff'));
        BEGIN
            EXECUTE c.stmt;
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        RESET SESSION AUTHORIZATION;
        IF v_got <> c.expected THEN
            RAISE EXCEPTION 'FAIL: % as staff: got %, expected %', c.stmt, v_got, c.expected;
        END IF;
    END LOOP;
    IF (SELECT ROW(a.seccodes, a.balance, a.name)::text FROM accounts a WHERE a.id = 901)
       <> ROW(repeat('5', 80), 85.0000, 'chk customer')::text THEN
        RAISE EXCEPTION 'FAIL: account 901 after the refused calls';
    END IF;

    -- a new account is empty, enabled and not blocked; an update sets the
    -- fields it names and leaves the money and the codes alone
    EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.tech'));
    SELECT n.id INTO v_id FROM "AccountsNew"(repeat('0123', 20)) n;
    SELECT ROW(s.*)::text INTO v_got FROM "AccountsSelect"(v_id) s;
    IF v_got IS DISTINCT FROM ROW(v_id, '', '', '', '', 0.0000, repeat('0123', 20), true, false, false, 0, 0.0000, 0.0000)::text THEN
        RESET SESSION AUTHORIZATION;
        RAISE EXCEPTION 'FAIL: a new account is %', v_got;
    END IF;
    PERFORM "AccountsMoneyPay"(v_id, 7, '2031-02-01 10:00');
    PERFORM "AccountsUpdate"(v_id, 'chk new', '', 'e@x', '+7 1', 0, 1, 1, 15, -12.5);
    PERFORM "AccountsUnblock"(v_id);
    SELECT ROW(s.*)::text INTO v_got FROM "AccountsSelect"(v_id) s;
    IF v_got IS DISTINCT FROM ROW(v_id, 'chk new', '', 'e@x', '+7 1', 7.0000, repeat('0123', 20), false, false, true, 15,
                                  -12.5000, 7.0000)::text THEN
        RESET SESSION AUTHORIZATION;
        RAISE EXCEPTION 'FAIL: an updated account is %', v_got;
    END IF;
    PERFORM "AccountsUpdate"(v_id, 'chk new', NULL, NULL, NULL, 1, 0, 0, 0, 0);
    PERFORM "AccountsUpdateCodes"(v_id, repeat('4321', 20));
    SELECT ROW(s.name, s.email, s.phone, s.seccodes, s.isenabled)::text INTO v_got FROM "AccountsSelect"(v_id) s;
    IF v_got IS DISTINCT FROM ROW('chk new', '', '', repeat('4321', 20), true)::text THEN
        RESET SESSION AUTHORIZATION;
        RAISE EXCEPTION 'FAIL: an account after NULL texts and new codes is %', v_got;
    END IF;

    -- the list: every account not deleted, in number order; one number
    -- gives its row, or none for a deleted or unknown account
    SELECT array_agg(s.id ORDER BY n) INTO v_ids FROM "AccountsSelect"() WITH ORDINALITY AS s (id, name, password, email,
        phone, balance, seccodes, isenabled, isblocked, isprivileged, "privilegedDiscount", "zeroBalance", summary, n);
    SELECT format('%s %s %s', (SELECT count(*) FROM "AccountsSelect"(902)), (SELECT count(*) FROM "AccountsSelect"(999999)),
                  (SELECT count(*) FROM "AccountsSelect"(901)))
      INTO v_got;
    RESET SESSION AUTHORIZATION;
    IF v_ids IS DISTINCT FROM (SELECT array_agg(a.id ORDER BY a.id) FROM accounts a WHERE a.isdelete = 0)
       OR 902 = ANY (v_ids) OR NOT (901 = ANY (v_ids)) OR v_got <> '0 0 1' THEN
        RAISE EXCEPTION 'FAIL: AccountsSelect lists %, and % rows for 902, 999999 and 901', v_ids, v_got;
    END IF;
END
$$;

-- Customer passwords are stored only as the server's Argon2id strings: a
-- hash replaces the stored one, the empty text keeps it, anything else is
-- refused and changes nothing.
DO $$
DECLARE
    v_h1  text := '$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$5Rm0kaJm4Sa7qHJwJ/3Nmn41ekU3qO2JcnlNfuYcXUs';
    v_h2  text := '$argon2id$v=19$m=19456,t=2,p=1$YWJjZGVmZ2hpamtsbW5vcA$bm90IGEgcmVhbCBoYXNoIGJ1dCB3ZWxsIGZvcm1lZA';
    c     record;
    v_got text;
    v_pw  text;
BEGIN
    INSERT INTO accounts (id, name) VALUES (951, 'chk pw');
    FOR c IN
        SELECT * FROM (VALUES
            ('boss',  v_h1,                            '00000', v_h1),
            ('staff', '',                              '00000', v_h1),
            ('staff', NULL,                            '00000', v_h1),
            ('staff', 'secret',                        '22023', v_h1),
            ('staff', E'\u043f\u0430\u0440\u043e\u043b\u044c', '22023', v_h1),
            ('staff', '$argon2id$',                    '22023', v_h1),
            ('staff', '$argon2id$secret',              '22023', v_h1),
            ('staff', replace(v_h1, 'argon2id', 'argon2i'), '22023', v_h1),
            ('staff', ' ' || v_h1,                     '22023', v_h1),
            ('staff', v_h1 || E'\n',                   '22023', v_h1),
            ('staff', v_h1 || ' secret',               '22023', v_h1),
            ('staff', v_h1 || repeat('A', 600),        '22023', v_h1),
            ('tech',  v_h2,                            '00000', v_h2),
            ('tech',  ' ',                             '22023', v_h2)
        ) AS t (who, pw, expected, stored)
    LOOP
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.' || c.who));
        BEGIN
            PERFORM "AccountsUpdate"(951, 'chk pw', c.pw, '', '', 1, 0, 0, 0, 0);
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        SELECT s.password INTO v_pw FROM "AccountsSelect"(951) s;
        RESET SESSION AUTHORIZATION;
        IF v_got <> c.expected OR v_pw IS DISTINCT FROM c.stored THEN
            RAISE EXCEPTION 'FAIL: AccountsUpdate with password "%" as %: got %, expected %; stored "%"', c.pw, c.who,
                v_got, c.expected, v_pw;
        END IF;
    END LOOP;
    -- the table itself refuses a clear password, whoever writes it
    BEGIN
        UPDATE accounts SET password = 'secret' WHERE id = 951;
        v_got := '00000';
    EXCEPTION WHEN OTHERS THEN
        v_got := SQLSTATE;
    END;
    IF v_got <> '23514' THEN
        RAISE EXCEPTION 'FAIL: a clear password written into the table: got %', v_got;
    END IF;
END
$$;

-- Names are unique with A-Z read as a-z, and only those: Cyrillic letters
-- of two cases are two names. Deleted accounts and empty names do not count.
DO $$
DECLARE
    c     record;
    v_got text;
BEGIN
    INSERT INTO accounts (id, name, isdelete) VALUES (961, 'Alex', 0), (962, '', 0), (963, '', 0), (964, 'Gone', 1);
    FOR c IN
        SELECT * FROM (VALUES
            (962, 'alex',                  '23505'),
            (962, 'ALEX',                  '23505'),
            (962, 'aLeX',                  '23505'),
            (961, 'alex',                  '00000'),   -- its own name in other letters
            (962, 'Alex',                  '23505'),
            (962, 'Alex ',                 '00000'),
            (962, E'\u0401\u0436',         '00000'),   -- Cyrillic capital
            (963, E'\u0451\u0436',         '00000'),   -- the same word in small letters
            (963, E'\u0401\u0436',         '23505'),
            (963, 'gone',                  '00000'),   -- the name of a deleted account
            (962, '',                      '00000'),
            (963, '',                      '00000')    -- many accounts have no name
        ) AS t (acc, name, expected)
    LOOP
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.boss'));
        BEGIN
            PERFORM "AccountsUpdate"(c.acc, c.name, '', '', '', 1, 0, 0, 0, 0);
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        RESET SESSION AUTHORIZATION;
        IF v_got <> c.expected THEN
            RAISE EXCEPTION 'FAIL: AccountsUpdate(%, "%"): got %, expected %', c.acc, c.name, v_got, c.expected;
        END IF;
    END LOOP;
    IF (SELECT array_agg(a.name ORDER BY a.id) FROM accounts a WHERE a.id BETWEEN 961 AND 964)
       IS DISTINCT FROM ARRAY['alex', '', '', 'Gone'] THEN
        RAISE EXCEPTION 'FAIL: names after the updates';
    END IF;
    -- the index holds against writers that skip the check, such as two
    -- desks saving at once
    BEGIN
        INSERT INTO accounts (name) VALUES ('ALEX');
        v_got := '00000';
    EXCEPTION WHEN OTHERS THEN
        v_got := SQLSTATE;
    END;
    IF v_got <> '23505' THEN
        RAISE EXCEPTION 'FAIL: a second ALEX written into the table: got %', v_got;
    END IF;
END
$$;

-- Paying in and back at the desk: each call in turn, with the balance and
-- the summary it leaves on its account (on 971 when it names an unknown
-- or deleted one); then the movements they recorded.
DO $$
DECLARE
    c      record;
    v_got  text;
    v_stmt text;
    v_acc  integer;
BEGIN
    INSERT INTO accounts (id, name, isenabled, isblocked) VALUES (971, 'chk money', true, false),
        (972, 'chk money off', false, true);
    FOR c IN
        SELECT * FROM (VALUES
            ('staff', 'Pay',    971, '100',             '2031-01-01 10:00:00.9', '00000', 100,          100),
            ('tech',  'Pay',    971, '0.5',             '2031-01-01 10:01',      '00000', 100.5,        100.5),
            ('boss',  'Return', 971, '30',              '2031-01-01 10:02',      '00000', 70.5,         100.5),
            ('staff', 'Return', 971, '70.51',           '2031-01-01 10:03',      '22023', 70.5,         100.5),
            ('staff', 'Return', 971, '70.5',            '2031-01-01 10:04',      '00000', 0,            100.5),
            ('staff', 'Return', 971, '0.0001',          '2031-01-01 10:05',      '22023', 0,            100.5),
            ('staff', 'Pay',    971, '0',               '2031-01-01 10:06',      '22023', 0,            100.5),
            ('staff', 'Pay',    971, '-5',              '2031-01-01 10:06',      '22023', 0,            100.5),
            ('staff', 'Pay',    971, '0.00004',         '2031-01-01 10:06',      '22023', 0,            100.5),
            ('staff', 'Pay',    971, 'NaN',             '2031-01-01 10:06',      '22023', 0,            100.5),
            ('staff', 'Pay',    971, 'Infinity',        '2031-01-01 10:06',      '22023', 0,            100.5),
            ('staff', 'Pay',    971, '1000000000.0001', '2031-01-01 10:06',      '22023', 0,            100.5),
            ('staff', 'Pay',    971, NULL,              '2031-01-01 10:06',      '22004', 0,            100.5),
            ('staff', 'Pay',    971, '5',               NULL,                    '22004', 0,            100.5),
            ('staff', 'Return', 971, '-1',              '2031-01-01 10:06',      '22023', 0,            100.5),
            ('staff', 'Return', 971, 'NaN',             '2031-01-01 10:06',      '22023', 0,            100.5),
            ('staff', 'Pay',    902, '5',               '2031-01-01 10:06',      'P0002', 0,            100.5),
            ('staff', 'Pay',    999999, '5',            '2031-01-01 10:06',      'P0002', 0,            100.5),
            ('staff', 'Return', 902, '5',               '2031-01-01 10:06',      'P0002', 0,            100.5),
            ('staff', 'Pay',    971, '1000000000',      '2031-01-01 10:07',      '00000', 1000000000,   1000000100.5),
            ('staff', 'Return', 971, '1000000000',      '2031-01-01 10:08',      '00000', 0,            1000000100.5),
            ('staff', 'Pay',    971, '12.34567',        '2031-01-01 10:09',      '00000', 12.3457,      1000000112.8457),
            -- a switched-off, blocked account is still paid into and back
            ('staff', 'Pay',    972, '5',               '2031-01-01 10:10',      '00000', 5,            5),
            ('staff', 'Return', 972, '5',               '2031-01-01 10:11',      '00000', 0,            5)
        ) AS t (who, fn, acc, summa, moment, expected, balance, summary)
    LOOP
        v_stmt := format('SELECT "AccountsMoney%s"(%s, %s, %s)', c.fn, c.acc,
                         coalesce(quote_literal(c.summa) || '::numeric', 'NULL'),
                         coalesce(quote_literal(c.moment) || '::timestamp', 'NULL'));
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.' || c.who));
        BEGIN
            EXECUTE v_stmt;
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        RESET SESSION AUTHORIZATION;
        IF v_got <> c.expected THEN
            RAISE EXCEPTION 'FAIL: % as %: got %, expected %', v_stmt, c.who, v_got, c.expected;
        END IF;
        v_acc := CASE WHEN c.acc IN (971, 972) THEN c.acc ELSE 971 END;
        IF (SELECT ROW(a.balance, a.summary)::text FROM accounts a WHERE a.id = v_acc)
           <> ROW(c.balance::numeric(18,4), c.summary::numeric(18,4))::text THEN
            RAISE EXCEPTION 'FAIL: after % account % has %', v_stmt, v_acc,
                (SELECT ROW(a.balance, a.summary)::text FROM accounts a WHERE a.id = v_acc);
        END IF;
    END LOOP;

    SELECT string_agg(format('%s %s %s %s %s', m.kind, m.summa, m.balance, m.moment,
                             replace(u.name, current_setting('chk.boss'), 'boss')), ' | ' ORDER BY m.id)
      INTO v_got
      FROM accountsmoney m JOIN users u ON u.id = m.operator
     WHERE m.idaccounts = 971 AND m.idsessions IS NULL;
    v_got := replace(replace(v_got, current_setting('chk.staff'), 'staff'), current_setting('chk.tech'), 'tech');
    IF v_got IS DISTINCT FROM
           'pay 100.0000 100.0000 2031-01-01 10:00:00 staff | pay 0.5000 100.5000 2031-01-01 10:01:00 tech | '
           'return -30.0000 70.5000 2031-01-01 10:02:00 boss | return -70.5000 0.0000 2031-01-01 10:04:00 staff | '
           'pay 1000000000.0000 1000000000.0000 2031-01-01 10:07:00 staff | '
           'return -1000000000.0000 0.0000 2031-01-01 10:08:00 staff | pay 12.3457 12.3457 2031-01-01 10:09:00 staff'
       OR (SELECT count(*) FROM accountsmoney m WHERE m.idaccounts = 971) <> 7 THEN
        RAISE EXCEPTION 'FAIL: movements of account 971: %', v_got;
    END IF;
END
$$;

-- Sessions paid from account 981, which holds 50: each step in turn, with
-- the balance it leaves. <S> and <P> stand for the last session started
-- here and its current part (its last part once stopped). A refused step
-- changes nothing at all.
DO $$
DECLARE
    c      record;
    v_got  text;
    v_stmt text;
    v_sess integer;
    v_part integer;
    v_snap text;
    v_boss integer;
    v_row  record;
BEGIN
    SELECT u.id INTO v_boss FROM users u WHERE u.name = current_setting('chk.boss');
    INSERT INTO accounts (id, name) VALUES (981, 'chk seq');
    PERFORM zk_account_move(981, 50, 'correction', NULL, '2000-01-01', v_boss);
    FOR c IN
        SELECT * FROM (VALUES
            ('staff', 'SessionsGo(981, 911, 901, 0, 0, 0, 30, ''s1'', ''2040-01-01 10:00'', ''2040-01-01 11:00'', 30, 0, 0)', '00000', 20),
            ('staff', 'SessionsAddMoney(<S>, <P>, ''2040-01-01 12:00'', 15, ''2040-01-01 10:30'')', '00000', 5),
            ('staff', 'SessionsAddMoney(<S>, <P>, ''2040-01-01 12:10'', 6, ''2040-01-01 10:31'')', 'ZK001', 5),
            ('staff', 'SessionsAddMoney(<S>, <P>, ''2040-01-01 12:10'', ''NaN'', ''2040-01-01 10:31'')', '22023', 5),
            ('staff', 'SessionsAddMoney(<S>, <P>, ''2040-01-01 12:10'', 5, ''2040-01-01 10:31'')', '00000', 0),  -- down to the limit
            ('staff', 'SessionsStopIt(<P>, ''2040-01-01 10:45'', 20)', '00000', 30),  -- 50 paid, 20 used
            ('staff', 'SessionsGo(981, 911, 901, 0, 0, 0, 30.0001, ''s2'', ''2040-01-02 10:00'', ''2040-01-02 11:00'', 30, 0, 0)', 'ZK001', 30),
            ('staff', 'SessionsGo(981, 911, 901, 1, 0, 0, 0, ''s2'', ''2040-01-02 10:00'', ''2040-01-02 11:00'', 0, 0, 0)', '22023', 30),  -- post-paid
            ('staff', 'SessionsGo(981, 911, 901, 0, 0, 0, ''NaN'', ''s2'', ''2040-01-02 10:00'', ''2040-01-02 11:00'', 30, 0, 0)', '22023', 30),
            ('staff', 'SessionsGo(981, 911, 901, 0, 0, 0, 30, ''s2'', ''2040-01-02 10:00'', ''2040-01-02 11:00'', 30, 0, 0)', '00000', 0),
            ('tech',  'SessionsStopIt(<P>, ''2040-01-02 11:00'', ''NaN'')', '22023', 0),
            ('tech',  'SessionsStopIt(<P>, ''2040-01-02 11:00'', 32.5)', '00000', 0),  -- cost above payed: nothing more
            -- credit down to -20
            ('boss',  'AccountsUpdate(981, ''chk seq'', '''', '''', '''', 1, 0, 0, 0, -20)', '00000', 0),
            ('staff', 'SessionsGo(981, 911, 901, 0, 0, 0, 20.0001, ''s3'', ''2040-01-03 10:00'', ''2040-01-03 11:00'', 20, 0, 0)', 'ZK001', 0),
            ('staff', 'SessionsGo(981, 911, 901, 0, 0, 0, 20, ''s3'', ''2040-01-03 10:00'', ''2040-01-03 11:00'', 20, 0, 0)', '00000', -20),
            -- blocked while its session runs: no more money from it, but
            -- the unused money still goes back
            ('boss',  'AccountsUpdate(981, ''chk seq'', '''', '''', '''', 1, 1, 0, 0, -20)', '00000', -20),
            ('staff', 'SessionsAddMoney(<S>, <P>, ''2040-01-03 12:00'', 1, ''2040-01-03 10:20'')', '55000', -20),
            ('staff', 'SessionsStopIt(<P>, ''2040-01-03 10:30'', 5)', '00000', -5),
            ('staff', 'SessionsGo(981, 911, 0, 0, 0, 0, 0, ''s4'', ''2040-01-04 10:00'', ''2040-01-04 10:01'', 0, 0, 0)', '55000', -5),
            ('staff', 'AccountsUnblock(981)', '00000', -5),
            ('boss',  'AccountsUpdate(981, ''chk seq'', '''', '''', '''', 0, 0, 0, 0, -20)', '00000', -5),  -- switched off
            ('staff', 'SessionsGo(981, 911, 0, 0, 0, 0, 0, ''s4'', ''2040-01-04 10:00'', ''2040-01-04 10:01'', 0, 0, 0)', '55000', -5),
            ('boss',  'AccountsUpdate(981, ''chk seq'', '''', '''', '''', 1, 0, 0, 0, -20)', '00000', -5),
            ('staff', 'AccountsMoneyReturn(981, 1, ''2040-01-04 09:00'')', '22023', -5),  -- the credit is not cash
            ('staff', 'AccountsMoneyPay(981, 25, ''2040-01-04 09:00'')', '00000', 20),
            -- a repair moves no money
            ('staff', 'SessionsGo(981, 911, 0, 0, 0, 0, 0, ''s4'', ''2040-01-04 10:00'', ''2040-01-04 10:01'', 0, 0, 0)', '00000', 20),
            ('staff', 'SessionsStopIt(<P>, ''2040-01-04 10:01'', 0)', '00000', 20),
            -- a deleted account pays nothing more, and still gets back
            -- what its running session did not use
            ('staff', 'SessionsGo(981, 911, 901, 0, 0, 0, 10, ''s5'', ''2040-01-05 10:00'', ''2040-01-05 11:00'', 10, 0, 0)', '00000', 10),
            ('boss',  'AccountsDelete(981)', '00000', 10),
            ('staff', 'SessionsAddMoney(<S>, <P>, ''2040-01-05 12:00'', 1, ''2040-01-05 10:10'')', 'P0002', 10),
            ('staff', 'SessionsGo(981, 912, 901, 0, 0, 0, 1, ''s6'', ''2040-01-05 10:00'', ''2040-01-05 11:00'', 1, 0, 0)', 'P0002', 10),
            ('tech',  'SessionsStopIt(<P>, ''2040-01-05 10:20'', 4)', '00000', 16)
        ) AS t (who, stmt, expected, balance)
    LOOP
        SELECT a.id INTO v_part FROM sessionsadd a WHERE a.idsessions = v_sess ORDER BY a.closed, a.id DESC LIMIT 1;
        v_stmt := 'SELECT * FROM "' || replace(c.stmt, '(', '"(');
        v_stmt := replace(replace(v_stmt, '<S>', coalesce(v_sess::text, 'NULL')), '<P>', coalesce(v_part::text, 'NULL'));
        v_snap := concat_ws(' / ', (SELECT ROW(a.*)::text FROM accounts a WHERE a.id = 981),
                            (SELECT count(*) FROM sessions), (SELECT count(*) FROM sessionsadd),
                            (SELECT count(*) FROM accountsmoney),
                            (SELECT ROW(s.*)::text FROM sessions s WHERE s.id = v_sess),
                            (SELECT string_agg(ROW(a.*)::text, ' ' ORDER BY a.id) FROM sessionsadd a WHERE a.idsessions = v_sess));
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.' || c.who));
        BEGIN
            EXECUTE v_stmt INTO v_row;
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        RESET SESSION AUTHORIZATION;
        IF v_got <> c.expected THEN
            RAISE EXCEPTION 'FAIL: % as %: got %, expected %', v_stmt, c.who, v_got, c.expected;
        END IF;
        IF v_got <> '00000' AND v_snap IS DISTINCT FROM
                concat_ws(' / ', (SELECT ROW(a.*)::text FROM accounts a WHERE a.id = 981),
                          (SELECT count(*) FROM sessions), (SELECT count(*) FROM sessionsadd),
                          (SELECT count(*) FROM accountsmoney),
                          (SELECT ROW(s.*)::text FROM sessions s WHERE s.id = v_sess),
                          (SELECT string_agg(ROW(a.*)::text, ' ' ORDER BY a.id) FROM sessionsadd a WHERE a.idsessions = v_sess)) THEN
            RAISE EXCEPTION 'FAIL: % was refused but changed something', v_stmt;
        END IF;
        IF (SELECT a.balance FROM accounts a WHERE a.id = 981) <> c.balance THEN
            RAISE EXCEPTION 'FAIL: after % the balance is %, expected %', v_stmt,
                (SELECT a.balance FROM accounts a WHERE a.id = 981), c.balance;
        END IF;
        IF v_got = '00000' AND c.stmt LIKE 'SessionsGo%' THEN
            v_sess := v_row."idSessions";
        END IF;
    END LOOP;

    IF (SELECT string_agg(format('%s %s %s %s', s.description, s.payed, s.cost, s.stopped), ' | ' ORDER BY s.id)
          FROM sessions s WHERE s.idclients = 981)
       IS DISTINCT FROM 's1 50.0000 20.0000 1 | s2 30.0000 32.5000 1 | s3 20.0000 5.0000 1 | s4 0.0000 0.0000 1 | s5 10.0000 4.0000 1' THEN
        RAISE EXCEPTION 'FAIL: sessions of account 981';
    END IF;
    SELECT string_agg(format('%s %s %s %s %s %s', m.kind, m.summa, m.balance, coalesce(s.description, '-'), m.moment,
                             CASE u.name WHEN current_setting('chk.staff') THEN 'staff'
                                         WHEN current_setting('chk.tech') THEN 'tech' ELSE 'boss' END),
                      ' | ' ORDER BY m.id)
      INTO v_got
      FROM accountsmoney m
      JOIN users u ON u.id = m.operator
      LEFT JOIN sessions s ON s.id = m.idsessions
     WHERE m.idaccounts = 981;
    IF v_got IS DISTINCT FROM
           'correction 50.0000 50.0000 - 2000-01-01 00:00:00 boss | '
           'session -30.0000 20.0000 s1 2040-01-01 10:00:00 staff | '
           'session -15.0000 5.0000 s1 2040-01-01 10:30:00 staff | '
           'session -5.0000 0.0000 s1 2040-01-01 10:31:00 staff | '
           'refund 30.0000 30.0000 s1 2040-01-01 10:45:00 staff | '
           'session -30.0000 0.0000 s2 2040-01-02 10:00:00 staff | '
           'session -20.0000 -20.0000 s3 2040-01-03 10:00:00 staff | '
           'refund 15.0000 -5.0000 s3 2040-01-03 10:30:00 staff | '
           'pay 25.0000 20.0000 - 2040-01-04 09:00:00 staff | '
           'session -10.0000 10.0000 s5 2040-01-05 10:00:00 staff | '
           'refund 6.0000 16.0000 s5 2040-01-05 10:20:00 tech' THEN
        RAISE EXCEPTION 'FAIL: movements of account 981: %', v_got;
    END IF;
END
$$;

-- The discount table: one row per summary and per discount, in summary
-- order. <r1000> stands for the row whose summary is 1000.
DO $$
DECLARE
    c      record;
    v_got  text;
    v_stmt text;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('AccountsDiscountInsert(500, 5)',               '00000', '500.0000 5'),
            ('AccountsDiscountInsert(1000, 10)',             '00000', '500.0000 5, 1000.0000 10'),
            ('AccountsDiscountInsert(1500, 5)',              '23505', '500.0000 5, 1000.0000 10'),
            ('AccountsDiscountInsert(1000, 15)',             '23505', '500.0000 5, 1000.0000 10'),
            ('AccountsDiscountInsert(1000.00001, 15)',       '23505', '500.0000 5, 1000.0000 10'),
            ('AccountsDiscountInsert(1500, 15)',             '00000', '500.0000 5, 1000.0000 10, 1500.0000 15'),
            ('AccountsDiscountInsert(250.5, 2)',             '00000', '250.5000 2, 500.0000 5, 1000.0000 10, 1500.0000 15'),
            ('AccountsDiscountInsert(-1, 1)',                '22023', '250.5000 2, 500.0000 5, 1000.0000 10, 1500.0000 15'),
            ('AccountsDiscountInsert(''NaN'', 1)',           '22023', '250.5000 2, 500.0000 5, 1000.0000 10, 1500.0000 15'),
            ('AccountsDiscountInsert(2000, 101)',            '22023', '250.5000 2, 500.0000 5, 1000.0000 10, 1500.0000 15'),
            ('AccountsDiscountInsert(2000, -1)',             '22023', '250.5000 2, 500.0000 5, 1000.0000 10, 1500.0000 15'),
            ('AccountsDiscountInsert(NULL, 20)',             '22004', '250.5000 2, 500.0000 5, 1000.0000 10, 1500.0000 15'),
            ('AccountsDiscountInsert(2000, NULL)',           '22004', '250.5000 2, 500.0000 5, 1000.0000 10, 1500.0000 15'),
            ('AccountsDiscountUpdate(<r1000>, 1000, 12)',    '00000', '250.5000 2, 500.0000 5, 1000.0000 12, 1500.0000 15'),
            ('AccountsDiscountUpdate(<r1000>, 500, 11)',     '23505', '250.5000 2, 500.0000 5, 1000.0000 12, 1500.0000 15'),
            ('AccountsDiscountUpdate(<r1000>, 1100, 5)',     '23505', '250.5000 2, 500.0000 5, 1000.0000 12, 1500.0000 15'),
            ('AccountsDiscountUpdate(<r1000>, 1100, 101)',   '22023', '250.5000 2, 500.0000 5, 1000.0000 12, 1500.0000 15'),
            ('AccountsDiscountUpdate(999999, 1100, 11)',     'P0002', '250.5000 2, 500.0000 5, 1000.0000 12, 1500.0000 15'),
            ('AccountsDiscountUpdate(<r1000>, 1100, 11)',    '00000', '250.5000 2, 500.0000 5, 1100.0000 11, 1500.0000 15'),
            ('AccountsDiscountDelete(250.5)',                '00000', '500.0000 5, 1100.0000 11, 1500.0000 15'),
            ('AccountsDiscountDelete(250.5)',                'P0002', '500.0000 5, 1100.0000 11, 1500.0000 15'),
            ('AccountsDiscountDelete(NULL)',                 '22004', '500.0000 5, 1100.0000 11, 1500.0000 15')
        ) AS t (stmt, expected, table_after)
    LOOP
        v_stmt := 'SELECT "' || replace(c.stmt, '(', '"(');
        v_stmt := replace(v_stmt, '<r1000>',
            coalesce((SELECT d.id::text FROM accountsdiscount d WHERE d.summary = 1000), 'NULL'));
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.boss'));
        BEGIN
            EXECUTE v_stmt;
            v_got := '00000';
        EXCEPTION WHEN OTHERS THEN
            v_got := SQLSTATE;
        END;
        IF v_got <> c.expected THEN
            RESET SESSION AUTHORIZATION;
            RAISE EXCEPTION 'FAIL: %: got %, expected %', v_stmt, v_got, c.expected;
        END IF;
        EXECUTE format('SET SESSION AUTHORIZATION %I', current_setting('chk.staff'));
        SELECT string_agg(format('%s %s', d.summary, d.discount), ', ' ORDER BY n) INTO v_got
          FROM "AccountsDiscountSelect"() WITH ORDINALITY AS d (id, summary, discount, n);
        RESET SESSION AUTHORIZATION;
        IF v_got IS DISTINCT FROM c.table_after THEN
            RAISE EXCEPTION 'FAIL: after % the discount table is %', v_stmt, v_got;
        END IF;
    END LOOP;
END
$$;

-- What every change of money keeps: the balance of an account is the sum
-- of its movements, each movement records the balance it left, the summary
-- is what was paid in, and only sessions of that account move its money.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM accounts a
                WHERE a.balance <> coalesce((SELECT sum(m.summa) FROM accountsmoney m WHERE m.idaccounts = a.id), 0)
                   OR a.summary <> coalesce((SELECT sum(m.summa) FROM accountsmoney m
                                              WHERE m.idaccounts = a.id AND m.kind = 'pay'), 0))
       OR EXISTS (SELECT 1 FROM accountsmoney m
                   WHERE m.balance <> (SELECT sum(p.summa) FROM accountsmoney p
                                        WHERE p.idaccounts = m.idaccounts AND p.id <= m.id))
       OR EXISTS (SELECT 1 FROM accountsmoney m LEFT JOIN sessions s ON s.id = m.idsessions
                   WHERE (m.kind IN ('session', 'refund')) <> (s.idclients IS NOT DISTINCT FROM m.idaccounts)
                      OR (m.kind = 'session') <> (m.summa < 0 AND s.id IS NOT NULL)
                      OR (m.kind = 'refund' AND m.summa <= 0)) THEN
        RAISE EXCEPTION 'FAIL: account balances disagree with their movements';
    END IF;
    -- the sessions of the first checks that account 901 paid for
    IF (SELECT array_agg(m.summa ORDER BY m.id) FROM accountsmoney m WHERE m.idaccounts = 901)
       IS DISTINCT FROM ARRAY[100.0000, -10.0000, -5.0000] THEN
        RAISE EXCEPTION 'FAIL: movements of account 901';
    END IF;
END
$$;

-- What the server reads and sends: exact parameter names and result columns.
DO $$
DECLARE
    c record;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('"ComputersSelect"()', '', 'TABLE(id integer, number integer, ipaddress text, vip integer)'),
            ('"ComputersAdd"(integer, text, integer)', 'number integer, ipaddress text, vip integer', 'void'),
            ('"ComputersUpdate"(integer, integer, text, integer)', '"idComp" integer, number integer, ipaddress text, vip integer', 'void'),
            ('"ComputersDelete"(integer)', '"idComp" integer', 'void'),
            ('"TarifsSelect"()', '', 'TABLE(id integer, name text, internet integer, calctraffic integer, roundtime integer, roundmoney numeric)'),
            ('"TarifsVariantsSelect"(integer)', '"idTarifs" integer', 'TABLE(id integer, name text, start time without time zone, stop time without time zone, cost numeric, ispacket integer, daysofweek text, condition text)'),
            ('"SessionsSelect"(timestamp)', 'now timestamp without time zone', 'TABLE("idComp" integer, "idClients" integer, "idTarif" integer, start timestamp without time zone, stop timestamp without time zone, postpay integer, payed numeric, description text, printed integer, traffic bigint, summa numeric, started timestamp without time zone, whole integer, minpenalty integer, "idSessionsAdd" integer, "idSessions" integer)'),
            ('"SessionsGo"(integer, integer, integer, integer, bigint, integer, numeric, text, timestamp, timestamp, numeric, integer, integer)', '"idClients" integer, "idComp" integer, "idTarif" integer, postpay integer, traffic bigint, printed integer, payed numeric, descript text, start timestamp without time zone, stop timestamp without time zone, summa numeric, whole integer, minpenalty integer', 'TABLE("idSessions" integer, "idSessionsAdd" integer)'),
            ('"SessionsUpdate"(integer, bigint, integer, integer, timestamp)', '"idSessions" integer, traffic bigint, printed integer, "idSessionsAdd" integer, newstop timestamp without time zone', 'void'),
            ('"SessionsAddMoney"(integer, integer, timestamp, numeric, timestamp)', '"idSessions" integer, "idSessionsAdd" integer, newstop timestamp without time zone, summa numeric, moment timestamp without time zone', 'void'),
            ('"SessionsStopIt"(integer, timestamp, numeric, integer)', '"idSessionsAdd" integer, newstop timestamp without time zone, summa numeric, autostop integer DEFAULT 0', 'void'),
            ('"SessionsMoveComps"(integer, integer)', '"idSessionsAdd" integer, "idComp" integer', 'void'),
            ('"AccountsSelect"(integer)', 'number integer DEFAULT NULL::integer', 'TABLE(id integer, name text, password text, email text, phone text, balance numeric, seccodes text, isenabled boolean, isblocked boolean, isprivileged boolean, "privilegedDiscount" integer, "zeroBalance" numeric, summary numeric)'),
            ('"AccountsNew"(text)', 'seccodes text', 'TABLE(id integer)'),
            ('"AccountsUpdate"(integer, text, text, text, text, integer, integer, integer, integer, numeric)', 'id integer, name text, password text, email text, phone text, isenabled integer, isblocked integer, isprivileged integer, "privilegedDiscount" integer, "zeroBalance" numeric', 'void'),
            ('"AccountsDelete"(integer)', 'number integer', 'void'),
            ('"AccountsUpdateCodes"(integer, text)', 'number integer, seccodes text', 'void'),
            ('"AccountsUnblock"(integer)', 'number integer', 'void'),
            ('"AccountsMoneyPay"(integer, numeric, timestamp)', 'id integer, summa numeric, moment timestamp without time zone', 'void'),
            ('"AccountsMoneyReturn"(integer, numeric, timestamp)', 'id integer, summa numeric, moment timestamp without time zone', 'void'),
            ('"AccountsDiscountSelect"()', '', 'TABLE(id integer, summary numeric, discount integer)'),
            ('"AccountsDiscountInsert"(numeric, integer)', 'summary numeric, discount integer', 'void'),
            ('"AccountsDiscountUpdate"(integer, numeric, integer)', 'id integer, summary numeric, discount integer', 'void'),
            ('"AccountsDiscountDelete"(numeric)', 'summary numeric', 'void')
        ) AS t (fn, args, result)
    LOOP
        IF pg_get_function_arguments(c.fn::regprocedure) <> c.args
           OR pg_get_function_result(c.fn::regprocedure) <> c.result THEN
            RAISE EXCEPTION 'FAIL: % is %(%) returning %', c.fn, c.fn, pg_get_function_arguments(c.fn::regprocedure),
                pg_get_function_result(c.fn::regprocedure);
        END IF;
    END LOOP;
END
$$;

DO $$ BEGIN RAISE NOTICE 'all database checks passed'; END $$;
ROLLBACK;
