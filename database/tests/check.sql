-- Checks of the access rules and of the store, log, logon, uncontrolled-time,
-- rights and users functions, on a freshly installed club database.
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
INSERT INTO sessionsadd (idsessions, idcomputers, start, stop, money, moment, operator)
SELECT s.id, s.idcomputers, s.start, s.stop, s.payed, s.start, s.operator FROM sessions s WHERE s.id IN (901, 902);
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

DO $$ BEGIN RAISE NOTICE 'all database checks passed'; END $$;
ROLLBACK;
