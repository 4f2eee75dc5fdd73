-- Customers' logons, checked by the database: no login reads a password hash
-- or a security code, the salt answer does not tell a known account from an
-- unknown one, the keys are compared exactly, and failed tries of a name wait
-- a minute without ever locking the account.

\ir setup.sql

CALL chk.signature('"AccountsLogonSalt"(text)', 'login text',
                   'TABLE(salt text, memory integer, passes integer, keybytes integer)');
CALL chk.signature('"AccountsLogonCheck"(text, integer, text, text[])',
                   'login text, "codeIndex" integer, code text, keys text[]',
                   'TABLE(number integer)');

-- Stored strings of the server's form whose hash part <key N> stands for the
-- key of the right password.
CREATE FUNCTION chk.b64(p_seed text, p_bytes integer)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$ SELECT rtrim(encode(substring(sha256(convert_to(p_seed, 'UTF8')) FROM 1 FOR p_bytes), 'base64'), '=') $$;
CREATE FUNCTION chk.stored(p_seed text)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$ SELECT '$argon2id$v=19$m=65536,t=2,p=1$' || chk.b64('salt ' || p_seed, 16) || '$' || chk.b64('key ' || p_seed, 32) $$;
CREATE FUNCTION chk.key(p_seed text)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$ SELECT chk.b64('key ' || p_seed, 32) $$;

-- Account 1009 is named Nine; 1010 is named "1009", so that the text 1009
-- names two accounts.
INSERT INTO accounts (id, name, password, isenabled, isblocked, isdelete, seccodes) VALUES
    (1005, 'Alex', chk.stored('1005'), true, false, 0, repeat('1111', 2) || '1053' || repeat('1111', 17)),
    (1006, 'Off', chk.stored('1006'), false, false, 0, repeat('1', 80)),
    (1007, 'Blocked', chk.stored('1007'), true, true, 0, repeat('1', 80)),
    (1008, 'alex2', chk.stored('1008'), true, false, 0, repeat('1', 80)),
    (1009, 'Nine', chk.stored('1009'), true, false, 0, repeat('1', 80)),
    (1010, '1009', chk.stored('1010'), true, false, 0, repeat('1', 80)),
    (1011, 'Gone', chk.stored('1011'), true, false, 1, repeat('1', 80)),
    (1012, 'No password', '', true, false, 0, repeat('1', 80));

-- Only the desk that sells time checks logons: staff and technical logins
-- holding fnCompStart; managers and strangers are refused.
DO $$
DECLARE
    c record;
BEGIN
    FOR c IN
        SELECT f.stmt, g.who, g.revoke, g.expected
          FROM (VALUES ('SELECT * FROM "AccountsLogonSalt"(''Alex'')'),
                       ('SELECT * FROM "AccountsLogonCheck"(''Alex'', 0, '''', ARRAY[''x''])')) AS f (stmt),
               (VALUES ('stranger', '{}', '42501'),
                       ('staff',    '{}', '00000'),
                       ('tech',     '{}', '00000'),
                       ('boss',     '{}', '42501'),
                       ('staff',    '{fnCompStart}', '42501'),
                       ('tech',     '{fnCompStart}', '42501')) AS g (who, revoke, expected)
    LOOP
        CALL chk.expect(c.who, c.stmt, c.expected, c.revoke::text[]);
    END LOOP;
END
$$;
CALL chk.expect('staff', $$SELECT * FROM "AccountsLogonSalt"(NULL)$$, '22004');
CALL chk.expect('staff', $$SELECT * FROM "AccountsLogonCheck"(NULL, 0, '', ARRAY['x'])$$, '22004');
CALL chk.expect('staff', $$SELECT * FROM "AccountsLogonCheck"('Alex', 0, '', NULL)$$, '22004');
-- the secret and the counted failures are no login's to read
CALL chk.expect('staff', 'SELECT * FROM logonsecret', '42501');
CALL chk.expect('boss', 'SELECT * FROM logonsecret', '42501');
CALL chk.expect('boss', 'SELECT * FROM accountlogonfailures', '42501');
CALL chk.expect('staff', 'SELECT * FROM accounts', '42501');

-- No API function hands out a password, a hash, a code or the secret: no
-- result column is named so, but for the management's own code view, and no
-- function without arguments gives a staff login a stored hash or code.
DO $$
DECLARE
    v_bad text;
BEGIN
    SELECT string_agg(format('%s.%s', p.proname, a.name), ', ') INTO v_bad
      FROM pg_proc p, unnest(p.proargnames, p.proargmodes, p.proallargtypes) AS a (name, mode, type)
     WHERE p.pronamespace = 'public'::regnamespace AND p.proname NOT LIKE 'zk\_%'
       AND a.mode IN ('o', 't', 'b') AND a.type <> 'boolean'::regtype
       AND a.name ~* 'password|hash|code|secret'
       AND (p.proname, a.name) <> ('AccountsCodesSelect', 'seccodes');
    IF v_bad IS NOT NULL THEN
        RAISE EXCEPTION 'FAIL: results that may carry secrets: %', v_bad;
    END IF;
END
$$;
DO $$
DECLARE
    f      record;
    v_rows text;
    v_all  text := '';
BEGIN
    CALL chk.act_as('staff');
    FOR f IN
        SELECT p.proname FROM pg_proc p
         WHERE p.pronamespace = 'public'::regnamespace AND p.proname NOT LIKE 'zk\_%'
           AND p.pronargs = p.pronargdefaults AND p.prorettype <> 'void'::regtype
    LOOP
        BEGIN
            EXECUTE format('SELECT string_agg(r::text, '' '') FROM %I() r', f.proname) INTO v_rows;
            v_all := v_all || ' ' || coalesce(v_rows, '');
        EXCEPTION WHEN OTHERS THEN
            NULL;  -- refused or not for this login: it gave nothing either
        END;
    END LOOP;
    SELECT string_agg(r::text, ' ') INTO v_rows FROM "AccountsSelect"(1005) r;
    v_all := v_all || ' ' || v_rows;
    SELECT string_agg(r::text, ' ') INTO v_rows FROM "AccountsLogonSalt"('Alex') r;
    v_all := v_all || ' ' || v_rows;
    RESET SESSION AUTHORIZATION;
    IF position('Alex' IN v_all) = 0 THEN
        RAISE EXCEPTION 'FAIL: the account list was not read: %', left(v_all, 200);
    END IF;
    IF position(chk.key('1005') IN v_all) > 0 OR position('1053' IN v_all) > 0 THEN
        RAISE EXCEPTION 'FAIL: a staff login read a hash or a code: %', v_all;
    END IF;
END
$$;

-- The salt answer: one row per reading of the text, a stored salt for an
-- account with a password, and a stand-in just like it, the same every time,
-- for a name without one, so that the answer says nothing of existence.
DO $$
DECLARE
    c       record;
    v_shape text;
    v_salts text[];
    v_again text[];
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('Alex',        1, chk.b64('salt 1005', 16)),
            ('Blocked',     1, chk.b64('salt 1007', 16)),
            ('Nobody',      1, NULL),
            ('Gone',        1, NULL),
            ('No password', 1, NULL),
            ('alex',        1, NULL),
            ('',            1, NULL),
            ('1005',        2, chk.b64('salt 1005', 16)),
            ('01005',       2, chk.b64('salt 1005', 16)),
            ('1009',        2, chk.b64('salt 1009', 16)),
            ('99999',       2, NULL),
            ('-5',          2, NULL)
        ) AS t (login, rows_expected, first_salt)
    LOOP
        CALL chk.act_as('staff');
        SELECT string_agg(format('%s %s %s %s', s.memory, s.passes, s.keybytes,
                                 s.salt ~ '^[A-Za-z0-9+/]{22}$'), '; '),
               array_agg(s.salt)
          INTO v_shape, v_salts
          FROM "AccountsLogonSalt"(c.login) s;
        SELECT array_agg(s.salt) INTO v_again FROM "AccountsLogonSalt"(c.login) s;
        RESET SESSION AUTHORIZATION;
        IF v_shape IS DISTINCT FROM substr(repeat('; 65536 2 32 t', c.rows_expected), 3)
           OR v_again IS DISTINCT FROM v_salts
           OR (c.first_salt IS NOT NULL AND v_salts[1] <> c.first_salt) THEN
            RAISE EXCEPTION 'FAIL: the salt answer for "%" is % %, then %', c.login, v_shape, v_salts, v_again;
        END IF;
    END LOOP;
    -- every text its own stand-in, and the number and the name of one text apart
    CALL chk.act_as('staff');
    IF (SELECT count(DISTINCT s.salt)
          FROM unnest(ARRAY['Nobody', 'nobody', 'Nobody ', '99999']) AS t (login),
               LATERAL "AccountsLogonSalt"(t.login) s) <> 5 THEN
        RESET SESSION AUTHORIZATION;
        RAISE EXCEPTION 'FAIL: stand-in salts repeat between texts';
    END IF;
    RESET SESSION AUTHORIZATION;
END
$$;
-- another club's secret gives other stand-ins, so they are not guessable
DO $$
DECLARE
    v_before text;
    v_after  text;
BEGIN
    CALL chk.act_as('staff');
    SELECT s.salt INTO v_before FROM "AccountsLogonSalt"('Nobody') s;
    RESET SESSION AUTHORIZATION;
    UPDATE logonsecret SET secret = sha256(secret);
    CALL chk.act_as('staff');
    SELECT s.salt INTO v_after FROM "AccountsLogonSalt"('Nobody') s;
    RESET SESSION AUTHORIZATION;
    IF v_before = v_after THEN
        RAISE EXCEPTION 'FAIL: the stand-in salt does not depend on the secret';
    END IF;
END
$$;

-- The check: the account whose stored hash is the key given at its
-- reading's place, usable, and with the right code while codes are on; 0
-- for anything else. Failures are forgotten before each case, so that the
-- limit does not come into it.
DO $$
DECLARE
    c     record;
    v_got integer;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('number with leading zeros', '01005', ARRAY[chk.key('1005'), 'x'], false, 0, '', 1005),
            ('name',                      'Alex', ARRAY[chk.key('1005')], false, 0, '', 1005),
            ('name in other letters',     'alex', ARRAY[chk.key('1005')], false, 0, '', 0),
            ('key of another account',    'Alex', ARRAY[chk.key('1008')], false, 0, '', 0),
            ('key one letter off',        'Alex', ARRAY[left(chk.key('1005'), 42) || 'Q'], false, 0, '', 0),
            ('key cut short',             'Alex', ARRAY[left(chk.key('1005'), 42)], false, 0, '', 0),
            ('key too long',              'Alex', ARRAY[chk.key('1005') || 'A'], false, 0, '', 0),
            ('the whole stored string',   'Alex', ARRAY[chk.stored('1005')], false, 0, '', 0),
            ('empty key',                 'Alex', ARRAY[''], false, 0, '', 0),
            ('no key at all',             'Alex', ARRAY[]::text[], false, 0, '', 0),
            ('NULL key',                  'Alex', ARRAY[NULL]::text[], false, 0, '', 0),
            ('key at the wrong place',    '1005', ARRAY['x', chk.key('1005')], false, 0, '', 0),
            ('switched off',              'Off', ARRAY[chk.key('1006')], false, 0, '', 0),
            ('blocked',                   'Blocked', ARRAY[chk.key('1007')], false, 0, '', 0),
            ('deleted',                   'Gone', ARRAY[chk.key('1011')], false, 0, '', 0),
            ('no password, empty key',    'No password', ARRAY[''], false, 0, '', 0),
            ('code right',                '1005', ARRAY[chk.key('1005'), 'x'], true, 3, '1053', 1005),
            ('code wrong',                '1005', ARRAY[chk.key('1005'), 'x'], true, 3, '1054', 0),
            ('code 0 while codes are on', '1005', ARRAY[chk.key('1005'), 'x'], true, 0, '1053', 0),
            ('code 21',                   '1005', ARRAY[chk.key('1005'), 'x'], true, 21, '', 0),
            ('code ignored when off',     'Alex', ARRAY[chk.key('1005')], false, 3, '9999', 1005),
            ('number of one, name of another: the number', '1009', ARRAY[chk.key('1009'), 'x'], false, 0, '', 1009),
            ('number of one, name of another: the name',   '1009', ARRAY['x', chk.key('1010')], false, 0, '', 1010),
            ('both right: the lower number', '1009', ARRAY[chk.key('1009'), chk.key('1010')], false, 0, '', 1009),
            ('empty login',               '', ARRAY[''], false, 0, '', 0),
            ('quotes and slashes',        E'a/b''"\\', ARRAY['x'], false, 0, '', 0)
        ) AS t (name, login, keys, codes_on, code_index, code, expected)
    LOOP
        DELETE FROM accountlogonfailures;
        UPDATE registry SET value = CASE WHEN c.codes_on THEN '1' ELSE '0' END
         WHERE key = 'AccountSystem\bUseSecurityCodes';
        CALL chk.act_as('staff');
        SELECT l.number INTO v_got FROM "AccountsLogonCheck"(c.login, c.code_index, c.code, c.keys) l;
        RESET SESSION AUTHORIZATION;
        IF v_got IS DISTINCT FROM c.expected THEN
            RAISE EXCEPTION 'FAIL: logon check "%": expected %, got %', c.name, c.expected, v_got;
        END IF;
        IF (SELECT count(*) FROM accountlogonfailures) <> (CASE WHEN c.expected = 0 THEN 1 ELSE 0 END) THEN
            RAISE EXCEPTION 'FAIL: logon check "%" counted % failures', c.name, (SELECT count(*) FROM accountlogonfailures);
        END IF;
    END LOOP;
    UPDATE registry SET value = '0' WHERE key = 'AccountSystem\bUseSecurityCodes';
    DELETE FROM accountlogonfailures;
END
$$;
-- a password the office changes counts at the next check
CALL chk.let('new_hash', quote_literal(chk.stored('new 1005')));
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(1005, 'Alex', <new_hash>, '', '', 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(1005)))$$, '00000');
DO $$
DECLARE
    v_old     integer;
    v_new     integer;
    v_old_key text := chk.key('1005');
    v_new_key text := chk.key('new 1005');
BEGIN
    CALL chk.act_as('staff');
    SELECT l.number INTO v_old FROM "AccountsLogonCheck"('Alex', 0, '', ARRAY[v_old_key]) l;
    SELECT l.number INTO v_new FROM "AccountsLogonCheck"('Alex', 0, '', ARRAY[v_new_key]) l;
    RESET SESSION AUTHORIZATION;
    IF (v_old, v_new) IS DISTINCT FROM (0, 1005) THEN
        RAISE EXCEPTION 'FAIL: after the office''s change the old key gives %, the new one %', v_old, v_new;
    END IF;
    DELETE FROM accountlogonfailures;
END
$$;

-- Five failed tries of a text in a minute, and the sixth is refused even
-- with the right key, for a known name as for an unknown one; other texts go
-- on. The account is never locked: a minute later its key works. Failures
-- are kept only as digests, and those of more than a minute ago go.
DO $$
DECLARE
    c       record;
    i       integer;
    v_state text;
    v_key   text := chk.key('new 1005');
BEGIN
    FOR c IN SELECT * FROM (VALUES ('Alex', chk.key('new 1005')), ('Nobody', 'x'), ('01009', chk.key('1009'))) AS t (login, right_key) LOOP
        FOR i IN 1..5 LOOP
            CALL chk.expect('staff', format('SELECT * FROM "AccountsLogonCheck"(%L, 0, '''', ARRAY[''a'', ''b''])',
                                            c.login), '00000');
        END LOOP;
        CALL chk.expect('staff', format('SELECT * FROM "AccountsLogonCheck"(%L, 0, '''', ARRAY[%L, ''x''])',
                                        c.login, c.right_key), 'ZK006');
        CALL chk.expect('tech', format('SELECT * FROM "AccountsLogonCheck"(%L, 0, '''', ARRAY[%L, ''x''])',
                                       c.login, c.right_key), 'ZK006');
    END LOOP;
    -- the number counts as one text however it is written
    CALL chk.expect('staff', $q$SELECT * FROM "AccountsLogonCheck"('1009', 0, '', ARRAY['x'])$q$, 'ZK006');
    CALL chk.expect('staff', $q$SELECT * FROM "AccountsLogonCheck"('Nine', 0, '', ARRAY['x'])$q$, '00000');
    IF EXISTS (SELECT 1 FROM accounts a WHERE a.id IN (1005, 1009) AND (a.isblocked OR NOT a.isenabled)) THEN
        RAISE EXCEPTION 'FAIL: failed logons locked an account';
    END IF;
    IF EXISTS (SELECT 1 FROM accountlogonfailures f
                WHERE position(convert_to('Alex', 'UTF8') IN f.login) > 0
                   OR position(convert_to('Nobody', 'UTF8') IN f.login) > 0) THEN
        RAISE EXCEPTION 'FAIL: a failure keeps the text typed';
    END IF;

    -- a minute on
    UPDATE accountlogonfailures SET failed = failed - interval '1 minute';
    CALL chk.act_as('staff');
    SELECT l.number::text INTO v_state FROM "AccountsLogonCheck"('Alex', 0, '', ARRAY[v_key]) l;
    RESET SESSION AUTHORIZATION;
    IF v_state IS DISTINCT FROM '1005' THEN
        RAISE EXCEPTION 'FAIL: a minute after the failures the right key gives %', v_state;
    END IF;
    CALL chk.expect('staff', $q$SELECT * FROM "AccountsLogonCheck"('Nobody', 0, '', ARRAY['x'])$q$, '00000');
    IF (SELECT count(*) FROM accountlogonfailures) <> 1 THEN
        RAISE EXCEPTION 'FAIL: % failures kept after a minute, expected the one just made', (SELECT count(*) FROM accountlogonfailures);
    END IF;
END
$$;

ROLLBACK;
