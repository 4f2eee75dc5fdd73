-- The store: who may read it, who may write which key, and texts that come
-- back exactly as they went in.

\ir setup.sql

CALL chk.expect('stranger', $$SELECT * FROM "RegistrySelect"('BaseVersion')$$, '42501');
CALL chk.expect('staff', $$SELECT * FROM "RegistrySelect"('BaseVersion')$$, '00000');
CALL chk.signature('"RegistryInsert"(text, text, text)', 'key text, value text, shown text', 'void');
CALL chk.expect('staff', $$SELECT "RegistryInsert"(NULL, 'x', '')$$, '22004');
CALL chk.expect('stranger', $$SELECT * FROM "RegistrySelectAll"()$$, '42501');
CALL chk.expect('staff', $$SELECT * FROM "RegistrySelectAll"()$$, '00000');

-- The install stored every key the program reads, with its default.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM registrydefaults d
                 LEFT JOIN registry r ON r.key = d.key
                WHERE r.key IS NULL) THEN
        RAISE EXCEPTION 'FAIL: a key the program reads was not stored by the install';
    END IF;
END
$$;

-- A missing key: its default by anyone, another value or an unknown key
-- only with the settings right or where the key is the caller's own.
DELETE FROM registry WHERE key IN ('VIPk', 'StartMoneyMinimum', 'AccountSystem\bEnabled');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('VIPk', '50', '')$$, '42501');
CALL chk.expect('tech', $$SELECT "RegistryInsert"('StartMoneyMinimum', '0', '')$$, '42501');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('AccountSystem\bEnabled', '1', '')$$, '42501');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('VIPk', '0', '')$$, '00000');
CALL chk.expect('boss', $$SELECT "RegistryInsert"('StartMoneyMinimum', '7', '')$$, '00000');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('NewKeyNobodyHasRead', 'dflt', '')$$, '42501');
CALL chk.expect('boss', $$SELECT "RegistryInsert"('NewKeyNobodyHasRead', 'dflt', '')$$, '00000');
DO $$
BEGIN
    IF (SELECT r.value FROM registry r WHERE r.key = 'VIPk') <> '0'
       OR (SELECT r.value FROM registry r WHERE r.key = 'StartMoneyMinimum') <> '7'
       OR EXISTS (SELECT 1 FROM registry r WHERE r.key = 'AccountSystem\bEnabled') THEN
        RAISE EXCEPTION 'FAIL: a missing key was created against the rules';
    END IF;
END
$$;

-- Who may change which key.
CALL chk.expect('staff', $$SELECT "RegistryInsert"('ClubName', 'Mine', (SELECT value FROM "RegistrySelect"('ClubName')))$$, '42501');
CALL chk.expect('tech', $$SELECT "RegistryInsert"('ClubName', 'Mine', (SELECT value FROM "RegistrySelect"('ClubName')))$$, '42501');
CALL chk.expect('boss', $$SELECT "RegistryInsert"('ClubName', 'Ours', (SELECT value FROM "RegistrySelect"('ClubName')))$$, '00000');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('ClubName', 'Ours', (SELECT value FROM "RegistrySelect"('ClubName')))$$, '00000');  -- no change
CALL chk.expect('staff', $$SELECT "RegistryInsert"('NewKeyNobodyHasRead', 'other', (SELECT value FROM "RegistrySelect"('NewKeyNobodyHasRead')))$$, '42501');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('<staff>\bShowTechCompsInfo', '0', '')$$, '00000');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('<staff>\bShowTechCompsInfo', '1', (SELECT value FROM "RegistrySelect"('<staff>\bShowTechCompsInfo')))$$, '00000');
CALL chk.expect('tech', $$SELECT "RegistryInsert"('<staff>\bShowTechCompsInfo', '0', (SELECT value FROM "RegistrySelect"('<staff>\bShowTechCompsInfo')))$$, '42501');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('LastLogon<staff>', 'a', '')$$, '00000');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('LastLogon<staff>', 'b', (SELECT value FROM "RegistrySelect"('LastLogon<staff>')))$$, '00000');
CALL chk.expect('tech', $$SELECT "RegistryInsert"('LastLogon<staff>', 'c', (SELECT value FROM "RegistrySelect"('LastLogon<staff>')))$$, '42501');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('dontshowManagerFirstLogon', '1', (SELECT value FROM "RegistrySelect"('dontshowManagerFirstLogon')))$$, '42501');
CALL chk.expect('boss', $$SELECT "RegistryInsert"('dontshowManagerFirstLogon', '1', (SELECT value FROM "RegistrySelect"('dontshowManagerFirstLogon')))$$, '00000');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('TasksTemplate', 'hl.exe/cs.exe', (SELECT value FROM "RegistrySelect"('TasksTemplate')))$$, '00000');
-- only the database's charging of print jobs moves the scan pointer
CALL chk.expect('staff', $$SELECT "RegistryInsert"('PrinterScanId', '3', (SELECT value FROM "RegistrySelect"('PrinterScanId')))$$, '42501');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('PrinterScanId', '1', (SELECT value FROM "RegistrySelect"('PrinterScanId')))$$, '42501');
CALL chk.expect('boss', $$SELECT "RegistryInsert"('UnixServerIP', '10.0.0.300', (SELECT value FROM "RegistrySelect"('UnixServerIP')))$$, '22023');
CALL chk.expect('boss', $$SELECT "RegistryInsert"('UnixServerIP', '10.0.0.01', (SELECT value FROM "RegistrySelect"('UnixServerIP')))$$, '22023');
CALL chk.expect('boss', $$SELECT "RegistryInsert"('UnixServerIP', '10.0.0.254', (SELECT value FROM "RegistrySelect"('UnixServerIP')))$$, '00000');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('BaseVersion', '3.6', (SELECT value FROM "RegistrySelect"('BaseVersion')))$$, '42501');
CALL chk.expect('boss', $$SELECT "RegistryInsert"('BaseVersion', '3.6', (SELECT value FROM "RegistrySelect"('BaseVersion')))$$, '42501');
CALL chk.expect('boss', $$SELECT "RegistryInsert"('BaseVersion', '3.7', (SELECT value FROM "RegistrySelect"('BaseVersion')))$$, '00000');  -- no change
DO $$
BEGIN
    IF (SELECT r.value FROM registry r WHERE r.key = 'BaseVersion') <> '3.7'
       OR (SELECT r.value FROM registry r WHERE r.key = 'PrinterScanId') <> '2' THEN
        RAISE EXCEPTION 'FAIL: a refused RegistryInsert changed the store';
    END IF;
END
$$;

-- Texts come back exactly as they went in; a missing key gives no row.
DO $$
DECLARE
    v_texts text[] := chk.awkward_texts();
    v_n     integer;
    v_got   text;
BEGIN
    CALL chk.act_as('staff');
    FOR v_n IN 1 .. cardinality(v_texts) LOOP
        PERFORM "RegistryInsert"(session_user || E'\\text' || v_n, v_texts[v_n], '');
        SELECT s."value" INTO v_got FROM "RegistrySelect"(session_user || E'\\text' || v_n) s;
        IF v_got IS DISTINCT FROM v_texts[v_n] THEN
            RAISE EXCEPTION 'FAIL: store round trip of text %', v_n;
        END IF;
    END LOOP;
    IF (SELECT count(*) FROM "RegistrySelect"('no such key')) <> 0 THEN
        RAISE EXCEPTION 'FAIL: RegistrySelect of a missing key returned a row';
    END IF;
    RESET SESSION AUTHORIZATION;
END
$$;

-- A page writes only what it showed: a key changed meanwhile, at another desk
-- or in psql, refuses a change read before it (a NULL value shown is no
-- value), and the page's next try, on what it reads anew, goes in. A key
-- that already holds the new value is left as it is, and a missing key is
-- created whatever the writer read of it.
CALL chk.write_as_shown('boss', $$SELECT value FROM "RegistrySelect"('ClubName')$$,
                        $$UPDATE registry SET value = 'Theirs' WHERE key = 'ClubName'$$,
                        $$SELECT "RegistryInsert"('ClubName', 'Mine', <version>)$$,
                        $$SELECT value FROM registry WHERE key = 'ClubName'$$);
CALL chk.write_as_shown('staff', $$SELECT value FROM "RegistrySelect"('<staff>\bShowTechCompsInfo')$$,
                        $$UPDATE registry SET value = '0' WHERE key = '<staff>\bShowTechCompsInfo'$$,
                        $$SELECT "RegistryInsert"('<staff>\bShowTechCompsInfo', '1', <version>)$$,
                        $$SELECT value FROM registry WHERE key = '<staff>\bShowTechCompsInfo'$$);
CALL chk.expect('boss', $$SELECT "RegistryInsert"('ClubName', 'Mine', 'long ago')$$, '00000');
CALL chk.expect('boss', $$SELECT "RegistryInsert"('VIPk', '7', 'long ago')$$, 'ZK005');
CALL chk.expect('boss', $$SELECT "RegistryInsert"('NewKeyOfThisDesk', 'x', 'its default')$$, '00000');
DO $$
BEGIN
    IF (SELECT string_agg(r.key || '=' || r.value, ' ' ORDER BY r.key) FROM registry r
         WHERE r.key IN ('ClubName', 'VIPk', 'NewKeyOfThisDesk')) IS DISTINCT FROM 'ClubName=Mine NewKeyOfThisDesk=x VIPk=0' THEN
        RAISE EXCEPTION 'FAIL: the store after writes of values shown long ago';
    END IF;
END
$$;

ROLLBACK;
