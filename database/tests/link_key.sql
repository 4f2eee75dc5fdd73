-- The club key of the signed link: only the management makes, reads and
-- drops it; a desk gets a start number that always grows and the key of
-- that start, derived as the club computers derive it.

\ir setup.sql

CALL chk.signature('"LinkKeyMake"()', '', 'TABLE(key text)');
CALL chk.signature('"LinkKeyRead"()', '', 'TABLE(key text)');
CALL chk.signature('"LinkKeyDrop"()', '', 'void');
CALL chk.signature('"LinkStart"()', '', 'TABLE(start bigint, key text)');

CALL chk.expect('staff', $$SELECT * FROM "LinkKeyMake"()$$, '42501');
CALL chk.expect('tech', $$SELECT * FROM "LinkKeyMake"()$$, '42501');
CALL chk.expect('stranger', $$SELECT * FROM "LinkKeyMake"()$$, '42501');
CALL chk.expect('staff', $$SELECT * FROM "LinkKeyRead"()$$, '42501');
CALL chk.expect('tech', $$SELECT * FROM "LinkKeyRead"()$$, '42501');
CALL chk.expect('staff', $$SELECT "LinkKeyDrop"()$$, '42501');
CALL chk.expect('stranger', $$SELECT * FROM "LinkStart"()$$, '42501');
CALL chk.expect('boss', $$SELECT * FROM "LinkKeyMake"()$$, '00000');
CALL chk.expect('staff', $$SELECT * FROM "LinkStart"()$$, '00000');
CALL chk.expect('tech', $$SELECT * FROM "LinkStart"()$$, '00000');

DO $$
DECLARE
    v_club   text;
    v_first  record;
    v_second record;
    v_rows   integer;
BEGIN
    -- RFC 4231, test case 2: the helper is HMAC-SHA256 itself.
    IF encode(zk_hmac_sha256(convert_to('Jefe', 'UTF8'),
                             convert_to('what do ya want for nothing?', 'UTF8')), 'hex')
       <> '5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843' THEN
        RAISE EXCEPTION 'FAIL: zk_hmac_sha256 is no HMAC-SHA256';
    END IF;

    CALL chk.act_as('boss');
    SELECT k.key INTO v_club FROM "LinkKeyMake"() k;
    IF octet_length(decode(v_club, 'base64')) <> 32
       OR v_club IS DISTINCT FROM (SELECT k.key FROM "LinkKeyRead"() k) THEN
        RAISE EXCEPTION 'FAIL: the club key must be 32 bytes that LinkKeyRead gives back';
    END IF;
    RESET SESSION AUTHORIZATION;

    CALL chk.act_as('staff');
    SELECT * INTO v_first FROM "LinkStart"();
    SELECT * INTO v_second FROM "LinkStart"();
    RESET SESSION AUTHORIZATION;
    IF v_second.start <= v_first.start THEN
        RAISE EXCEPTION 'FAIL: every start must be later than the one before';
    END IF;
    IF v_second.key IS DISTINCT FROM encode(zk_hmac_sha256(decode(v_club, 'base64'),
            convert_to('zelkar link start ' || v_second.start, 'UTF8')), 'base64') THEN
        RAISE EXCEPTION 'FAIL: the key of a start must be derived from the club key';
    END IF;

    CALL chk.act_as('boss');
    IF (SELECT k.key FROM "LinkKeyMake"() k) = v_club THEN
        RAISE EXCEPTION 'FAIL: a new club key must differ from the old one';
    END IF;
    PERFORM "LinkKeyDrop"();
    SELECT count(*) INTO v_rows FROM "LinkKeyRead"();
    RESET SESSION AUTHORIZATION;
    IF v_rows <> 0 THEN
        RAISE EXCEPTION 'FAIL: a dropped key must be gone';
    END IF;
    CALL chk.act_as('staff');
    SELECT count(*) INTO v_rows FROM "LinkStart"();
    RESET SESSION AUTHORIZATION;
    IF v_rows <> 0 THEN
        RAISE EXCEPTION 'FAIL: without a club key a desk must get no start';
    END IF;
END
$$;

ROLLBACK;
