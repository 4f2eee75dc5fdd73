-- Last step of every install and upgrade, back as the installing superuser:
-- the one function that must read pg_authid, then the grants, then a check
-- that the rules of access hold for every table and function.

RESET ROLE;
GO

-- Checking a login's old password needs the secret the server stores for
-- it, which only a superuser may read, so this function belongs to the
-- installing superuser and is granted to zk_owner alone. It answers only
-- for the calling login's own secret (what he could test by logging on),
-- and it calls nothing outside pg_catalog: no code that zk_owner could
-- replace ever runs with a superuser's rights.
CREATE OR REPLACE FUNCTION zk_password_matches(candidate text)
RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_secret text;
    v_parts  text[];
    v_iter   integer;
    v_salt   bytea;
    v_stored bytea;
    v_tries  text[];
    v_try    text;
    v_key    bytea;
    v_ipad   bytea;
    v_opad   bytea;
    v_u      bytea;
    v_acc    bit(256);
    v_salted bytea;
    v_client bytea;
    i        integer;
BEGIN
    IF candidate IS NULL THEN
        RETURN false;
    END IF;
    SELECT a.rolpassword INTO v_secret
      FROM pg_catalog.pg_authid a
     WHERE a.rolname = session_user;
    IF v_secret IS NULL THEN
        -- a login without a password (peer or trust) has the empty one
        RETURN candidate = '';
    END IF;
    IF v_secret LIKE 'md5%' THEN
        RETURN v_secret = 'md5' || md5(candidate || session_user);
    END IF;

    v_parts := regexp_match(v_secret,
        '^SCRAM-SHA-256\$([0-9]+):([A-Za-z0-9+/=]+)\$([A-Za-z0-9+/=]+):([A-Za-z0-9+/=]+)$');
    IF v_parts IS NULL THEN
        RETURN false;
    END IF;
    v_iter   := v_parts[1]::integer;
    v_salt   := decode(v_parts[2], 'base64');
    v_stored := decode(v_parts[3], 'base64');

    -- The server prepares a non-ASCII password with SASLprep before hashing
    -- it, and hashes the raw text when SASLprep refuses it. The mapping and
    -- NFKC below are that preparation for every password a keyboard gives;
    -- trying the raw text too covers the refused ones.
    v_tries := ARRAY[candidate];
    IF candidate ~ '[^\x01-\x7F]' AND getdatabaseencoding() = 'UTF8' THEN
        v_try := regexp_replace(candidate, '[\u00A0\u1680\u2000-\u200B\u202F\u205F\u3000]', ' ', 'g');
        v_try := regexp_replace(v_try, '[\u00AD\u034F\u1806\u180B-\u180D\u200C\u200D\u2060\uFE00-\uFE0F\uFEFF]', '', 'g');
        v_try := normalize(v_try, NFKC);
        IF v_try <> candidate THEN
            v_tries := v_try || v_tries;
        END IF;
    END IF;

    FOREACH v_try IN ARRAY v_tries LOOP
        -- SaltedPassword = PBKDF2-HMAC-SHA-256(password, salt, iterations),
        -- one 32-byte block
        v_key := convert_to(v_try, 'UTF8');
        IF length(v_key) > 64 THEN
            v_key := sha256(v_key);
        END IF;
        v_key := v_key || decode(repeat('00', 64 - length(v_key)), 'hex');
        v_ipad := v_key;
        v_opad := v_key;
        FOR i IN 0..63 LOOP
            v_ipad := set_byte(v_ipad, i, get_byte(v_key, i) # 54);
            v_opad := set_byte(v_opad, i, get_byte(v_key, i) # 92);
        END LOOP;
        v_u := sha256(v_opad || sha256(v_ipad || v_salt || '\x00000001'::bytea));
        v_acc := ('x' || encode(v_u, 'hex'))::bit(256);
        FOR i IN 2..v_iter LOOP
            v_u := sha256(v_opad || sha256(v_ipad || v_u));
            v_acc := v_acc # ('x' || encode(v_u, 'hex'))::bit(256);
        END LOOP;
        v_salted := ''::bytea;
        FOR i IN 0..3 LOOP
            v_salted := v_salted
                || decode(lpad(to_hex(substring(v_acc FROM i * 64 + 1 FOR 64)::bigint), 16, '0'), 'hex');
        END LOOP;

        -- ClientKey = HMAC(SaltedPassword, 'Client Key'); StoredKey = H(ClientKey)
        v_key := v_salted || decode(repeat('00', 32), 'hex');
        v_ipad := v_key;
        v_opad := v_key;
        FOR i IN 0..63 LOOP
            v_ipad := set_byte(v_ipad, i, get_byte(v_key, i) # 54);
            v_opad := set_byte(v_opad, i, get_byte(v_key, i) # 92);
        END LOOP;
        v_client := sha256(v_opad || sha256(v_ipad || convert_to('Client Key', 'UTF8')));
        IF sha256(v_client) = v_stored THEN
            RETURN true;
        END IF;
    END LOOP;
    RETURN false;
END
$$;
COMMENT ON FUNCTION zk_password_matches(text) IS
    'True when candidate is the password of the calling login (session_user), checked against its stored SCRAM-SHA-256 or MD5 secret. Owned by the installing superuser because it reads pg_authid; granted to zk_owner only.';
GO

REVOKE ALL ON FUNCTION zk_password_matches(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION zk_password_matches(text) TO zk_owner;
GO

-- Every function in public whose name does not begin with zk_ is the API
-- and is granted to the three groups; the zk_ helpers are granted to
-- nobody. The same loop refuses the install when a function breaks the
-- rules the whole model rests on. The functions are all (re)created in the
-- transaction that runs this, so a function this transaction did not touch
-- is one that database/functions no longer holds: an upgrade step must drop
-- it, or it would stay callable with the rights it had.
DO $$
DECLARE
    f     record;
    t     record;
    v_bad text := '';
BEGIN
    FOR f IN
        SELECT p.oid::regprocedure AS sig,
               p.proname,
               p.prosecdef,
               coalesce(p.proconfig, '{}') AS config,
               pg_catalog.pg_get_userbyid(p.proowner) AS owner,
               pg_catalog.obj_description(p.oid, 'pg_proc') AS descr,
               p.xmin = pg_catalog.xid(pg_catalog.pg_current_xact_id()) AS fresh
          FROM pg_catalog.pg_proc p
         WHERE p.pronamespace = 'public'::regnamespace
         ORDER BY p.proname
    LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', f.sig);
        IF NOT f.fresh THEN
            v_bad := v_bad || format(E'\n%s is not in database/functions any more (drop it in an upgrade step)', f.sig);
        END IF;
        IF f.descr IS NULL THEN
            v_bad := v_bad || format(E'\n%s has no comment', f.sig);
        END IF;
        IF f.proname LIKE 'zk\_%' THEN
            IF f.prosecdef AND f.proname <> 'zk_password_matches' THEN
                v_bad := v_bad || format(E'\n%s is an internal helper but SECURITY DEFINER', f.sig);
            END IF;
        ELSE
            IF NOT f.prosecdef THEN
                v_bad := v_bad || format(E'\n%s is not SECURITY DEFINER', f.sig);
            END IF;
            IF NOT ('search_path=public, pg_temp' = ANY (f.config)) THEN
                v_bad := v_bad || format(E'\n%s does not set search_path = public, pg_temp', f.sig);
            END IF;
            IF f.owner <> 'zk_owner' THEN
                v_bad := v_bad || format(E'\n%s is not owned by zk_owner', f.sig);
            END IF;
            EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO zk_staff, zk_technical, zk_management', f.sig);
        END IF;
    END LOOP;

    FOR t IN
        SELECT c.oid::regclass AS rel,
               pg_catalog.pg_get_userbyid(c.relowner) AS owner,
               c.relacl
          FROM pg_catalog.pg_class c
         WHERE c.relnamespace = 'public'::regnamespace
           AND c.relkind IN ('r', 'p', 'v', 'm', 'S', 'f')
    LOOP
        IF t.owner <> 'zk_owner' THEN
            v_bad := v_bad || format(E'\n%s is not owned by zk_owner', t.rel);
        END IF;
        IF EXISTS (SELECT 1 FROM aclexplode(t.relacl) a
                    WHERE a.grantee <> 'zk_owner'::regrole) THEN
            v_bad := v_bad || format(E'\n%s grants privileges to a role other than zk_owner', t.rel);
        END IF;
    END LOOP;

    IF v_bad <> '' THEN
        RAISE EXCEPTION 'the database breaks its access rules:%', v_bad;
    END IF;
END
$$;
GO
