-- Accounts: who may read and change them and the discount table, their
-- fields, codes, passwords and names, and what is refused.

\ir setup.sql

CALL chk.signature('"AccountsSelect"(integer)',
                   'number integer DEFAULT NULL::integer',
                   'TABLE(id integer, name text, haspassword boolean, email text, phone text, balance numeric, isenabled boolean, isblocked boolean, isprivileged boolean, "privilegedDiscount" integer, "zeroBalance" numeric, summary numeric, discount integer, version bigint)');
CALL chk.signature('"AccountsCodesSelect"(integer)', 'number integer', 'TABLE(seccodes text)');
CALL chk.signature('"AccountsNew"(text)', 'seccodes text', 'TABLE(id integer)');
CALL chk.signature('"AccountsUpdate"(integer, text, text, text, text, integer, integer, integer, integer, numeric, bigint)',
                   'id integer, name text, password text, email text, phone text, isenabled integer, isblocked integer, isprivileged integer, "privilegedDiscount" integer, "zeroBalance" numeric, version bigint',
                   'void');
CALL chk.signature('"AccountsDelete"(integer, bigint)', 'number integer, version bigint', 'void');
CALL chk.signature('"AccountsUpdateCodes"(integer, text, bigint)', 'number integer, seccodes text, version bigint', 'void');
CALL chk.signature('"AccountsUnblock"(integer, bigint)', 'number integer, version bigint', 'void');
CALL chk.signature('"AccountsMoneyPay"(integer, numeric, timestamp)',
                   'id integer, summa numeric, moment timestamp without time zone',
                   'void');
CALL chk.signature('"AccountsMoneyReturn"(integer, numeric, timestamp)',
                   'id integer, summa numeric, moment timestamp without time zone',
                   'void');
CALL chk.signature('"AccountsDiscountSelect"()', '', 'TABLE(id integer, summary numeric, discount integer, version bigint)');
CALL chk.signature('"AccountsDiscountInsert"(numeric, integer)', 'summary numeric, discount integer', 'void');
CALL chk.signature('"AccountsDiscountUpdate"(integer, numeric, integer, bigint)',
                   'id integer, summary numeric, discount integer, version bigint',
                   'void');
CALL chk.signature('"AccountsDiscountDelete"(numeric, bigint)', 'summary numeric, version bigint', 'void');

-- Who may call what. Paying in and unblocking are open to staff and
-- technical logins that hold fnCompStart and to the management; creating,
-- editing, deleting, reading and renewing codes and paying back to the management alone; the
-- discount table changes only with fnBossOptions. Every call works on an account of its own
-- that holds 100, <acc>, and on a discount table of one row (id 951:
-- 700 -> 7). Rights listed under "revoke" are taken from staff and
-- technical staff for that one call.
DO $$
DECLARE
    c      record;
    v_acc  integer;
BEGIN
    FOR c IN
        SELECT f.stmt, g.who, g.revoke,
               CASE f.kind WHEN 'read' THEN g.read WHEN 'desk' THEN g.desk WHEN 'manage' THEN g.manage ELSE g.settings END AS expected
          FROM (VALUES
              ('read',     'SELECT * FROM "AccountsSelect"()'),
              ('read',     'SELECT * FROM "AccountsSelect"(<acc>)'),
              ('read',     'SELECT * FROM "AccountsDiscountSelect"()'),
              ('manage',   'SELECT * FROM "AccountsCodesSelect"(<acc>)'),
              ('manage',   'SELECT * FROM "AccountsNew"(repeat(''0123'', 20))'),
              ('manage',   'SELECT "AccountsUpdate"(<acc>, ''chk rights <acc>'', '''', ''a@b'', ''1'', 1, 0, 1, 5, 10, (SELECT version FROM "AccountsSelect"(<acc>)))'),
              ('manage',   'SELECT "AccountsDelete"(<acc>, (SELECT version FROM "AccountsSelect"(<acc>)))'),
              ('manage',   'SELECT "AccountsUpdateCodes"(<acc>, repeat(''9876'', 20), (SELECT version FROM "AccountsSelect"(<acc>)))'),
              ('desk',     'SELECT "AccountsUnblock"(<acc>, (SELECT version FROM "AccountsSelect"(<acc>)))'),
              ('desk',     'SELECT "AccountsMoneyPay"(<acc>, 10, localtimestamp)'),
              ('manage',   'SELECT "AccountsMoneyReturn"(<acc>, 10, localtimestamp)'),
              ('settings', 'SELECT "AccountsDiscountInsert"(500, 5)'),
              ('settings', 'SELECT "AccountsDiscountUpdate"(951, 600, 6, (SELECT version FROM "AccountsDiscountSelect"() WHERE id = 951))'),
              ('settings', 'SELECT "AccountsDiscountDelete"(700, (SELECT version FROM "AccountsDiscountSelect"() WHERE summary = 700))')
          ) AS f (kind, stmt),
          (VALUES
              ('stranger', '{}',            '42501', '42501', '42501', '42501'),
              ('staff',    '{}',            '00000', '00000', '42501', '42501'),
              ('tech',     '{}',            '00000', '00000', '42501', '42501'),
              ('boss',     '{}',            '00000', '00000', '00000', '00000'),
              ('staff',    '{fnCompStart}', '00000', '42501', '42501', '42501'),
              ('tech',     '{fnCompStart}', '00000', '42501', '42501', '42501')
          ) AS g (who, revoke, read, desk, manage, settings)
    LOOP
        INSERT INTO accounts (name) VALUES ('') RETURNING id INTO v_acc;
        PERFORM zk_account_move(v_acc, 100, 'correction', NULL, '2000-01-01', chk.value('boss_id')::integer);
        DELETE FROM accountsdiscount;
        INSERT INTO accountsdiscount (id, summary, discount) VALUES (951, 700, 7);
        CALL chk.let('acc', v_acc::text);
        CALL chk.expect(c.who, c.stmt, c.expected, c.revoke::text[]);
    END LOOP;
    DELETE FROM accountsdiscount;
END
$$;

-- New accounts, their codes and the other fields; what is refused.
CALL chk.expect('boss', $$SELECT * FROM "AccountsNew"(repeat('0123', 20))$$, '00000');
CALL chk.expect('boss', $$SELECT * FROM "AccountsNew"(repeat('1', 79))$$, '22023');
CALL chk.expect('boss', $$SELECT * FROM "AccountsNew"(repeat('1', 81))$$, '22023');
CALL chk.expect('boss', $$SELECT * FROM "AccountsNew"(repeat('1', 79) || 'a')$$, '22023');
CALL chk.expect('boss', $$SELECT * FROM "AccountsNew"(repeat('1', 80) || E'\n')$$, '22023');
CALL chk.expect('boss', $$SELECT * FROM "AccountsNew"('')$$, '22023');
CALL chk.expect('boss', $$SELECT * FROM "AccountsNew"(NULL)$$, '22004');
CALL chk.expect('boss', $$SELECT "AccountsUpdateCodes"(901, repeat('5', 80), (SELECT version FROM "AccountsSelect"(901)))$$, '00000');
CALL chk.expect('boss', $$SELECT "AccountsUpdateCodes"(901, repeat('5', 78), (SELECT version FROM "AccountsSelect"(901)))$$, '22023');
CALL chk.expect('boss', $$SELECT "AccountsUpdateCodes"(901, NULL, (SELECT version FROM "AccountsSelect"(901)))$$, '22004');
CALL chk.expect('boss', $$SELECT "AccountsUpdateCodes"(902, repeat('5', 80), (SELECT version FROM "AccountsSelect"(902)))$$, 'P0002');  -- deleted
CALL chk.expect('boss', $$SELECT "AccountsUpdateCodes"(999999, repeat('5', 80), (SELECT version FROM "AccountsSelect"(999999)))$$, 'P0002');
CALL chk.expect('boss', $$SELECT * FROM "AccountsCodesSelect"(902)$$, 'P0002');  -- deleted
CALL chk.expect('boss', $$SELECT * FROM "AccountsCodesSelect"(999999)$$, 'P0002');
CALL chk.expect('boss', $$SELECT * FROM "AccountsCodesSelect"(NULL)$$, '22004');
CALL chk.expect('staff', $$SELECT "AccountsUnblock"(902, (SELECT version FROM "AccountsSelect"(902)))$$, 'P0002');
-- the desk lifts a temporary block, but an account that is also switched off
-- stays blocked until the management looks at it
INSERT INTO accounts (id, name, isenabled, isblocked) VALUES (903, 'chk blocked', true, true),
    (904, 'chk blocked off', false, true);
CALL chk.expect('staff', $$SELECT "AccountsUnblock"(903, (SELECT version FROM "AccountsSelect"(903)))$$, '00000');
CALL chk.expect('staff', $$SELECT "AccountsUnblock"(904, (SELECT version FROM "AccountsSelect"(904)))$$, '42501');
CALL chk.expect('tech', $$SELECT "AccountsUnblock"(904, (SELECT version FROM "AccountsSelect"(904)))$$, '42501');
DO $$
BEGIN
    IF (SELECT array_agg(a.isblocked ORDER BY a.id) FROM accounts a WHERE a.id IN (903, 904))
       IS DISTINCT FROM ARRAY[false, true] THEN
        RAISE EXCEPTION 'FAIL: blocked marks after the desk''s unblocking';
    END IF;
END
$$;
CALL chk.expect('boss', $$SELECT "AccountsUnblock"(904, (SELECT version FROM "AccountsSelect"(904)))$$, '00000');
CALL chk.expect('staff', $$SELECT "AccountsUnblock"(NULL, 0)$$, '22004');
CALL chk.expect('staff', $$SELECT "AccountsMoneyPay"(NULL, 1, localtimestamp)$$, '22004');
CALL chk.expect('boss', $$SELECT "AccountsDelete"(902, (SELECT version FROM "AccountsSelect"(902)))$$, 'P0002');
CALL chk.expect('boss', $$SELECT "AccountsDelete"(999999, (SELECT version FROM "AccountsSelect"(999999)))$$, 'P0002');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(902, 'x', '', '', '', 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(902)))$$, 'P0002');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(901, 'chk customer', '', '', '', 2, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(901)))$$, '22023');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(901, 'chk customer', '', '', '', 1, NULL, 0, 0, 0, (SELECT version FROM "AccountsSelect"(901)))$$, '22023');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(901, 'chk customer', '', '', '', 1, 0, -1, 0, 0, (SELECT version FROM "AccountsSelect"(901)))$$, '22023');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(901, 'chk customer', '', '', '', 1, 0, 0, 101, 0, (SELECT version FROM "AccountsSelect"(901)))$$, '22023');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(901, 'chk customer', '', '', '', 1, 0, 0, -1, 0, (SELECT version FROM "AccountsSelect"(901)))$$, '22023');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(901, 'chk customer', '', '', '', 1, 0, 0, NULL, 0, (SELECT version FROM "AccountsSelect"(901)))$$, '22004');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(901, 'chk customer', '', '', '', 1, 0, 0, 0, 'NaN', (SELECT version FROM "AccountsSelect"(901)))$$, '22023');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(901, 'chk customer', '', '', '', 1, 0, 0, 0, 1e10, (SELECT version FROM "AccountsSelect"(901)))$$, '22023');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(901, 'chk customer', '', '', '', 1, 0, 0, 0, NULL, (SELECT version FROM "AccountsSelect"(901)))$$, '22004');
DO $$
BEGIN
    IF (SELECT ROW(a.seccodes, a.balance, a.name)::text FROM accounts a WHERE a.id = 901)
       <> ROW(repeat('5', 80), 100.0000, 'chk customer')::text THEN
        RAISE EXCEPTION 'FAIL: account 901 after the refused calls';
    END IF;
END
$$;

DO $$
DECLARE
    v_got text;
    v_id  integer;
    v_ids integer[];
BEGIN
    -- a new account is empty, enabled and not blocked; an update sets the
    -- fields it names and leaves the money and the codes alone
    CALL chk.act_as('boss');
    SELECT n.id INTO v_id FROM "AccountsNew"(repeat('0123', 20)) n;
    SELECT ROW(s.id, s.name, s.haspassword, s.email, s.phone, s.balance, s.isenabled, s.isblocked, s.isprivileged,
               s."privilegedDiscount", s."zeroBalance", s.summary, s.discount)::text INTO v_got
      FROM "AccountsSelect"(v_id) s;
    IF v_got IS DISTINCT FROM ROW(v_id, '', false, '', '', 0.0000, true, false, false, 0, 0.0000, 0.0000, 0)::text THEN
        RESET SESSION AUTHORIZATION;
        RAISE EXCEPTION 'FAIL: a new account is %', v_got;
    END IF;
    PERFORM "AccountsMoneyPay"(v_id, 7, '2031-02-01 10:00');
    PERFORM "AccountsUpdate"(v_id, 'chk new', '', 'e@x', '+7 1', 0, 1, 1, 15, -12.5, (SELECT version FROM "AccountsSelect"(v_id)));
    PERFORM "AccountsUnblock"(v_id, (SELECT version FROM "AccountsSelect"(v_id)));
    SELECT ROW(s.id, s.name, s.haspassword, s.email, s.phone, s.balance, s.isenabled, s.isblocked, s.isprivileged,
               s."privilegedDiscount", s."zeroBalance", s.summary, s.discount)::text INTO v_got
      FROM "AccountsSelect"(v_id) s;
    IF v_got IS DISTINCT FROM ROW(v_id, 'chk new', false, 'e@x', '+7 1', 7.0000, false, false, true, 15,
                                  -12.5000, 7.0000, 15)::text THEN
        RESET SESSION AUTHORIZATION;
        RAISE EXCEPTION 'FAIL: an updated account is %', v_got;
    END IF;
    PERFORM "AccountsUpdate"(v_id, 'chk new', NULL, NULL, NULL, 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(v_id)));
    PERFORM "AccountsUpdateCodes"(v_id, repeat('4321', 20), (SELECT version FROM "AccountsSelect"(v_id)));
    SELECT ROW(s.name, s.email, s.phone, c.seccodes, s.isenabled)::text INTO v_got
      FROM "AccountsSelect"(v_id) s, "AccountsCodesSelect"(v_id) c;
    IF v_got IS DISTINCT FROM ROW('chk new', '', '', repeat('4321', 20), true)::text THEN
        RESET SESSION AUTHORIZATION;
        RAISE EXCEPTION 'FAIL: an account after NULL texts and new codes is %', v_got;
    END IF;

    -- the list: every account not deleted, in number order; one number
    -- gives its row, or none for a deleted or unknown account
    SELECT array_agg(s.id ORDER BY n) INTO v_ids FROM "AccountsSelect"() WITH ORDINALITY AS s (id, name, haspassword,
        email, phone, balance, isenabled, isblocked, isprivileged, "privilegedDiscount", "zeroBalance", summary, discount,
        version, n);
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
INSERT INTO accounts (id, name) VALUES (951, 'chk pw');
DO $$
DECLARE
    v_h1 text := '$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$5Rm0kaJm4Sa7qHJwJ/3Nmn41ekU3qO2JcnlNfuYcXUs';
    v_h2 text := '$argon2id$v=19$m=19456,t=2,p=1$YWJjZGVmZ2hpamtsbW5vcA$bm90IGEgcmVhbCBoYXNoIGJ1dCB3ZWxsIGZvcm1lZA';
    c    record;
    v_pw text;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('boss',  v_h1,                            '00000', v_h1),
            ('boss',  '',                              '00000', v_h1),
            ('boss',  NULL,                            '00000', v_h1),
            ('boss',  'secret',                        '22023', v_h1),
            ('boss',  E'\u043f\u0430\u0440\u043e\u043b\u044c', '22023', v_h1),
            ('boss',  '$argon2id$',                    '22023', v_h1),
            ('boss',  '$argon2id$secret',              '22023', v_h1),
            ('boss',  replace(v_h1, 'argon2id', 'argon2i'), '22023', v_h1),
            ('boss',  ' ' || v_h1,                     '22023', v_h1),
            ('boss',  v_h1 || E'\n',                   '22023', v_h1),
            ('boss',  v_h1 || ' secret',               '22023', v_h1),
            ('boss',  v_h1 || repeat('A', 600),        '22023', v_h1),
            ('boss',  v_h2,                            '00000', v_h2),
            ('boss',  ' ',                             '22023', v_h2)
        ) AS t (who, pw, expected, stored)
    LOOP
        CALL chk.let('pw', coalesce(quote_literal(c.pw), 'NULL'));
        CALL chk.expect(c.who, $q$SELECT "AccountsUpdate"(951, 'chk pw', <pw>, '', '', 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(951)))$q$, c.expected);
        SELECT a.password INTO v_pw FROM accounts a WHERE a.id = 951;
        IF v_pw IS DISTINCT FROM c.stored THEN
            RAISE EXCEPTION 'FAIL: AccountsUpdate with password "%" as % stored "%"', c.pw, c.who, v_pw;
        END IF;
    END LOOP;
END
$$;
-- the table itself refuses a clear password, whoever writes it
CALL chk.expect('superuser', $$UPDATE accounts SET password = 'secret' WHERE id = 951$$, '23514');

-- Names are unique with A-Z read as a-z, and only those: Cyrillic letters
-- of two cases are two names. Deleted accounts and empty names do not count.
INSERT INTO accounts (id, name, isdelete) VALUES (961, 'Alex', 0), (962, '', 0), (963, '', 0), (964, 'Gone', 1);
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(962, 'alex', '', '', '', 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(962)))$$, '23505');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(962, 'ALEX', '', '', '', 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(962)))$$, '23505');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(962, 'aLeX', '', '', '', 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(962)))$$, '23505');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(961, 'alex', '', '', '', 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(961)))$$, '00000');  -- its own name in other letters
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(962, 'Alex', '', '', '', 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(962)))$$, '23505');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(962, 'Alex ', '', '', '', 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(962)))$$, '00000');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(962, E'\u0401\u0436', '', '', '', 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(962)))$$, '00000');  -- Cyrillic capital
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(963, E'\u0451\u0436', '', '', '', 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(963)))$$, '00000');  -- the same word in small letters
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(963, E'\u0401\u0436', '', '', '', 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(963)))$$, '23505');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(963, 'gone', '', '', '', 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(963)))$$, '00000');  -- the name of a deleted account
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(962, '', '', '', '', 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(962)))$$, '00000');
CALL chk.expect('boss', $$SELECT "AccountsUpdate"(963, '', '', '', '', 1, 0, 0, 0, 0, (SELECT version FROM "AccountsSelect"(963)))$$, '00000');  -- many accounts have no name
DO $$
BEGIN
    IF (SELECT array_agg(a.name ORDER BY a.id) FROM accounts a WHERE a.id BETWEEN 961 AND 964)
       IS DISTINCT FROM ARRAY['alex', '', '', 'Gone'] THEN
        RAISE EXCEPTION 'FAIL: names after the updates';
    END IF;
END
$$;
-- the index holds against writers that skip the check, such as two desks
-- saving at once
CALL chk.expect('superuser', $$INSERT INTO accounts (name) VALUES ('ALEX')$$, '23505');

-- The discount table: one row per summary and per discount, in summary
-- order. <r1000> stands for the row whose summary is 1000.
DO $$
DECLARE
    c     record;
    v_got text;
    v_row text;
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
            ('AccountsDiscountUpdate(<r1000>, 1000, 12, <v1000>)',  '00000', '250.5000 2, 500.0000 5, 1000.0000 12, 1500.0000 15'),
            ('AccountsDiscountUpdate(<r1000>, 500, 11, <v1000>)',   '23505', '250.5000 2, 500.0000 5, 1000.0000 12, 1500.0000 15'),
            ('AccountsDiscountUpdate(<r1000>, 1100, 5, <v1000>)',   '23505', '250.5000 2, 500.0000 5, 1000.0000 12, 1500.0000 15'),
            ('AccountsDiscountUpdate(<r1000>, 1100, 101, <v1000>)', '22023', '250.5000 2, 500.0000 5, 1000.0000 12, 1500.0000 15'),
            ('AccountsDiscountUpdate(999999, 1100, 11, 0)',         'P0002', '250.5000 2, 500.0000 5, 1000.0000 12, 1500.0000 15'),
            ('AccountsDiscountUpdate(<r1000>, 1100, 11, <v1000>)',  '00000', '250.5000 2, 500.0000 5, 1100.0000 11, 1500.0000 15'),
            ('AccountsDiscountDelete(250.5, <v250>)',               '00000', '500.0000 5, 1100.0000 11, 1500.0000 15'),
            ('AccountsDiscountDelete(250.5, <v250>)',               'P0002', '500.0000 5, 1100.0000 11, 1500.0000 15'),
            ('AccountsDiscountDelete(NULL, <v250>)',                '22004', '500.0000 5, 1100.0000 11, 1500.0000 15')
        ) AS t (stmt, expected, table_after)
    LOOP
        SELECT d.id INTO v_row FROM accountsdiscount d WHERE d.summary = 1000;
        CALL chk.let('r1000', coalesce(v_row, 'NULL'));
        -- the versions of the rows of 1000 and 250.5, as the page would read them now
        v_row := (SELECT zk_row_version(d.xmin) FROM accountsdiscount d WHERE d.summary = 1000);
        CALL chk.let('v1000', coalesce(v_row, 'NULL'));
        v_row := (SELECT zk_row_version(d.xmin) FROM accountsdiscount d WHERE d.summary = 250.5);
        CALL chk.let('v250', coalesce(v_row, 'NULL'));
        CALL chk.expect('boss', 'SELECT "' || replace(c.stmt, '(', '"('), c.expected);
        CALL chk.act_as('staff');
        SELECT string_agg(format('%s %s', d.summary, d.discount), ', ' ORDER BY n) INTO v_got
          FROM "AccountsDiscountSelect"() WITH ORDINALITY AS d (id, summary, discount, version, n);
        RESET SESSION AUTHORIZATION;
        IF v_got IS DISTINCT FROM c.table_after THEN
            RAISE EXCEPTION 'FAIL: after % the discount table is %', c.stmt, v_got;
        END IF;
    END LOOP;
END
$$;

-- The accounts window writes what it showed: an account changed meanwhile,
-- at another desk or in psql, money moved on it included, refuses each
-- write read before it, and the window's next try, on what it reads anew,
-- goes in. The discount table's rows do the same for the settings page.
INSERT INTO accounts (id, name) VALUES (971, 'chk shown');
CALL chk.write_as_shown('boss', $$SELECT version FROM "AccountsSelect"(971)$$,
                        $$UPDATE accounts SET phone = '+1 555' WHERE id = 971$$,
                        $$SELECT "AccountsUpdate"(971, 'chk shown', '', 'm@x', '', 1, 0, 0, 0, 0, <version>)$$,
                        $$SELECT row(a.*)::text FROM accounts a WHERE a.id = 971$$);
CALL chk.write_as_shown('boss', $$SELECT version FROM "AccountsSelect"(971)$$,
                        $$CALL chk.expect('staff', 'SELECT "AccountsMoneyPay"(971, 5, localtimestamp)', '00000')$$,
                        $$SELECT "AccountsUpdateCodes"(971, repeat('1357', 20), <version>)$$,
                        $$SELECT row(a.*)::text FROM accounts a WHERE a.id = 971$$);
CALL chk.write_as_shown('staff', $$SELECT version FROM "AccountsSelect"(971)$$,
                        $$UPDATE accounts SET isblocked = true WHERE id = 971$$,
                        $$SELECT "AccountsUnblock"(971, <version>)$$,
                        $$SELECT row(a.*)::text FROM accounts a WHERE a.id = 971$$);
CALL chk.write_as_shown('boss', $$SELECT version FROM "AccountsSelect"(971)$$,
                        $$UPDATE accounts SET email = '' WHERE id = 971$$,
                        $$SELECT "AccountsDelete"(971, <version>)$$,
                        $$SELECT row(a.*)::text FROM accounts a WHERE a.id = 971$$);
CALL chk.write_as_shown('boss', $$SELECT version FROM "AccountsDiscountSelect"() WHERE summary = 500$$,
                        $$UPDATE accountsdiscount SET discount = 6 WHERE summary = 500$$,
                        $$SELECT "AccountsDiscountUpdate"((SELECT id FROM "AccountsDiscountSelect"() WHERE summary = 500), 600, 7, <version>)$$,
                        $$SELECT string_agg(row(d.*)::text, ' ' ORDER BY d.id) FROM accountsdiscount d$$);
CALL chk.write_as_shown('boss', $$SELECT version FROM "AccountsDiscountSelect"() WHERE summary = 600$$,
                        $$UPDATE accountsdiscount SET discount = 8 WHERE summary = 600$$,
                        $$SELECT "AccountsDiscountDelete"(600, <version>)$$,
                        $$SELECT string_agg(row(d.*)::text, ' ' ORDER BY d.id) FROM accountsdiscount d$$);

CALL chk.balances_agree_with_movements();

ROLLBACK;
