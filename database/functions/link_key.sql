-- The club key of the signed link.
--
-- Only the management makes, reads and drops the club key: it copies the key
-- into the settings of the club computers and the gateway. A desk that talks
-- to the computers asks for a start (LinkStart): a start number larger than
-- any before and the key of that start, HMAC-SHA256 of the club key over
-- 'zelkar link start <number>', which the computers derive the same way. So
-- no staff login ever reads the club key, and a new key ends every start
-- handed out before it.

CREATE OR REPLACE FUNCTION zk_hmac_sha256(k bytea, message bytea)
RETURNS bytea
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_key   bytea := k;
    v_inner bytea;
    v_outer bytea;
BEGIN
    IF octet_length(v_key) > 64 THEN
        v_key := sha256(v_key);
    END IF;
    v_key := v_key || decode(repeat('00', 64 - octet_length(v_key)), 'hex');
    v_inner := v_key;
    v_outer := v_key;
    FOR i IN 0..63 LOOP
        v_inner := set_byte(v_inner, i, get_byte(v_key, i) # 54);  -- 0x36
        v_outer := set_byte(v_outer, i, get_byte(v_key, i) # 92);  -- 0x5c
    END LOOP;
    RETURN sha256(v_outer || sha256(v_inner || message));
END
$$;
COMMENT ON FUNCTION zk_hmac_sha256(bytea, bytea) IS
    'HMAC-SHA256 of message under the key k (RFC 2104).';
GO

CREATE OR REPLACE FUNCTION zk_require_link_key_keeper()
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    IF zk_caller_group() <> 3 THEN
        RAISE EXCEPTION 'permission denied: only the management keeps the club key'
            USING ERRCODE = '42501';
    END IF;
END
$$;
COMMENT ON FUNCTION zk_require_link_key_keeper() IS
    'Raises 42501 unless the calling login is a management login with fnBossOptions.';
GO

CREATE OR REPLACE FUNCTION "LinkKeyMake"()
RETURNS TABLE ("key" text)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_key bytea;
BEGIN
    PERFORM zk_require_link_key_keeper();
    -- two version-4 UUIDs hold 244 random bits from the server's strong source
    v_key := decode(replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', ''), 'hex');
    DELETE FROM linkkey;
    INSERT INTO linkkey (key) VALUES (v_key);
    RETURN QUERY SELECT encode(v_key, 'base64');
END
$$;
COMMENT ON FUNCTION "LinkKeyMake"() IS
    'Requires a management login with fnBossOptions (42501). Makes a new random club key in place of the old one and returns it in base64, for the settings of the club computers and the gateway. Desks sign with it from their next logon.';
GO

CREATE OR REPLACE FUNCTION "LinkKeyRead"()
RETURNS TABLE ("key" text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_require_link_key_keeper();
    RETURN QUERY SELECT encode(l.key, 'base64') FROM linkkey l;
END
$$;
COMMENT ON FUNCTION "LinkKeyRead"() IS
    'Requires a management login with fnBossOptions (42501). The club key in base64: one row, or none when the link is not signed.';
GO

CREATE OR REPLACE FUNCTION "LinkKeyDrop"()
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_link_key_keeper();
    DELETE FROM linkkey;
END
$$;
COMMENT ON FUNCTION "LinkKeyDrop"() IS
    'Requires a management login with fnBossOptions (42501). Forgets the club key: desks send unsigned from their next logon.';
GO

CREATE OR REPLACE FUNCTION "LinkStart"()
RETURNS TABLE ("start" bigint, "key" text)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_club  bytea;
    v_start bigint;
BEGIN
    PERFORM zk_caller_id();
    PERFORM zk_require_not_manager('link starts');
    SELECT l.key INTO v_club FROM linkkey l LIMIT 1;
    IF v_club IS NULL THEN
        RETURN;
    END IF;
    v_start := nextval('linkstarts');
    RETURN QUERY SELECT v_start,
        encode(zk_hmac_sha256(v_club, convert_to('zelkar link start ' || v_start, 'UTF8')), 'base64');
END
$$;
COMMENT ON FUNCTION "LinkStart"() IS
    'A new start of the calling desk''s link: a start number larger than every one before and the key of that start in base64 (HMAC-SHA256 of the club key over ''zelkar link start <start>''); no row when the club has no key. Any Zelkar login but a manager (42501).';
GO
