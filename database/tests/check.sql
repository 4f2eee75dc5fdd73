-- Checks of the access rules and of the store, log, logon, uncontrolled-time,
-- rights, users, computers, tariffs and sessions functions, on a freshly
-- installed club database.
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
-- removed), and two accounts (one removed).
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
            ('"SessionsMoveComps"(integer, integer)', '"idSessionsAdd" integer, "idComp" integer', 'void')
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
