-- A customer's logon at a club computer, checked by the database.
--
-- No login reads a password hash or a security code, so nobody can test
-- guesses against them away from here. The desk asks for the salt and cost
-- of the account's Argon2id hash (AccountsLogonSalt), makes the key from
-- what the customer typed on a thread of its own, and the database compares
-- it with the stored one (AccountsLogonCheck). A password the office changes
-- therefore counts at the next logon.
--
-- A customer names his account by number or by name, so a text that reads
-- as a number stands for two accounts: the one of that number and the one
-- of that name. Every answer has one row per such reading whether the
-- account exists or not, and a reading without an account (or without a
-- password) gets a stand-in salt made from the text with the club's secret:
-- the same at every ask, so that repeating the question tells nothing.
--
-- Failed logons are counted under the text typed, number or name alike:
-- with five in the last minute, further tries are refused (ZK006) until the
-- minute has passed. The account itself is never locked, and unknown texts
-- are counted the same way, so the refusal tells nothing either.

CREATE OR REPLACE FUNCTION zk_require_logon_checker()
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    -- the desk that sells time checks the customers who buy it
    PERFORM zk_require_not_manager('checks of customer logons');
    PERFORM zk_require_right('fnCompStart');
END
$$;
COMMENT ON FUNCTION zk_require_logon_checker() IS
    'Raises 42501 unless the calling login is no manager and holds fnCompStart: the desk that checks customers'' logons.';
GO

CREATE OR REPLACE FUNCTION zk_logon_number(login text)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    -- what the desk always read as a number: digits with an optional sign,
    -- leading zeros allowed
    IF login ~ '^[+-]?[0-9]{1,40}$' AND abs(login::numeric) <= 2147483647 THEN
        RETURN login::numeric::integer;
    END IF;
    RETURN NULL;
END
$$;
COMMENT ON FUNCTION zk_logon_number(text) IS
    'The account number that the logon text login reads as (digits with an optional sign), or NULL when it reads as none.';
GO

CREATE OR REPLACE FUNCTION zk_logon_digest(purpose text, reading text)
RETURNS bytea
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    -- A keyed digest: the secret's fixed length and the inner digest's leave an
    -- outsider nothing to extend, so without the secret no digest can be told.
    RETURN sha256((SELECT s.secret FROM logonsecret s LIMIT 1)
                  || sha256(convert_to(purpose || ':' || reading, 'UTF8')));
END
$$;
COMMENT ON FUNCTION zk_logon_digest(text, text) IS
    'SHA-256 of the club''s logon secret followed by the SHA-256 of purpose:reading: the stand-in salts and the keys of counted failures.';
GO

CREATE OR REPLACE FUNCTION zk_logon_readings(login text)
RETURNS TABLE (slot integer, reading text, id integer, password text, usable boolean, seccodes text)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
#variable_conflict use_variable
DECLARE
    v_number integer := zk_logon_number(login);
BEGIN
    -- slot 1 is the number when the text reads as one, the name otherwise;
    -- slot 2 the name of a text that reads as a number
    RETURN QUERY
        SELECT r.slot, r.reading, a.id, a.password, a.isenabled AND NOT a.isblocked, a.seccodes
          FROM (SELECT 1 AS slot, 'number ' || v_number AS reading, v_number AS num, NULL::text AS nam
                 WHERE v_number IS NOT NULL
                UNION ALL
                SELECT CASE WHEN v_number IS NULL THEN 1 ELSE 2 END, 'name ' || login, NULL, login) r
          LEFT JOIN accounts a
            ON a.isdelete = 0 AND (a.id = r.num OR (r.nam <> '' AND a.name = r.nam))
         ORDER BY r.slot;
END
$$;
COMMENT ON FUNCTION zk_logon_readings(text) IS
    'The readings of the logon text login in slot order (the number first when it reads as one, then the name), each with its reading text and the account not deleted that it names, if any: id, password hash, usable (enabled and not blocked) and codes.';
GO

CREATE OR REPLACE FUNCTION zk_password_parts(pw text)
RETURNS text[]
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    -- the form libsodium's crypto_pwhash_str writes and its crypto_pwhash
    -- can make again: version 19, one lane
    RETURN regexp_match(pw,
        '^[$]argon2id[$]v=19[$]m=([0-9]{1,9}),t=([0-9]{1,9}),p=1[$]([A-Za-z0-9+/]+)[$]([A-Za-z0-9+/]+)$');
END
$$;
COMMENT ON FUNCTION zk_password_parts(text) IS
    'The memory (KiB), passes, salt and hash (unpadded base64) of an Argon2id string of version 19 with one lane, or NULL for any other text.';
GO

CREATE OR REPLACE FUNCTION "AccountsLogonSalt"("login" text)
RETURNS TABLE (salt text, memory integer, passes integer, keybytes integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_reading  record;
    v_parts    text[];
    v_standard text[];
BEGIN
    PERFORM zk_require_logon_checker();
    PERFORM zk_require_value("AccountsLogonSalt"."login", 'login');
    -- a stand-in costs what the newest password costs, as a real one would
    SELECT zk_password_parts(a.password) INTO v_standard
      FROM accounts a
     WHERE zk_password_parts(a.password) IS NOT NULL
     ORDER BY a.id DESC
     LIMIT 1;
    v_standard := coalesce(v_standard, ARRAY['65536', '2', NULL, repeat('A', 43)]);
    FOR v_reading IN SELECT * FROM zk_logon_readings("AccountsLogonSalt"."login") LOOP
        v_parts := zk_password_parts(v_reading.password);
        IF v_parts IS NULL THEN
            v_parts := v_standard;
            v_parts[3] := rtrim(encode(substring(zk_logon_digest('salt', v_reading.reading) FROM 1 FOR 16),
                                       'base64'), '=');
        END IF;
        salt := v_parts[3];
        memory := v_parts[1]::integer;
        passes := v_parts[2]::integer;
        keybytes := length(v_parts[4]) * 3 / 4;
        RETURN NEXT;
    END LOOP;
END
$$;
COMMENT ON FUNCTION "AccountsLogonSalt"(text) IS
    'What the desk needs to make the Argon2id key of a customer''s logon: one row per reading of login (the account number when it reads as one, then the name), each with the salt (unpadded base64), memory in KiB, passes and the key''s length in bytes; the key goes to AccountsLogonCheck in the same order. A reading that names no account, or one without a password, gets a stand-in salt that stays the same. Staff and technical logins that hold fnCompStart (42501 for others and managers). 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "AccountsLogonCheck"("login" text, "codeIndex" integer, "code" text, "keys" text[])
RETURNS TABLE ("number" integer)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_limit   constant integer := 5;
    v_window  constant interval := interval '1 minute';
    v_failure bytea;
    v_codes   boolean;
    v_reading record;
    v_parts   text[];
    v_right   boolean;
    v_found   integer;
BEGIN
    PERFORM zk_require_logon_checker();
    PERFORM zk_require_value("AccountsLogonCheck"."login", 'login');
    PERFORM zk_require_value("AccountsLogonCheck"."keys", 'keys');
    v_failure := zk_logon_digest('failures', coalesce('number ' || zk_logon_number("AccountsLogonCheck"."login"),
                                                      'name ' || "AccountsLogonCheck"."login"));
    -- tries of one text wait for each other, so that the count holds
    PERFORM pg_advisory_xact_lock(('x' || encode(substring(v_failure FROM 1 FOR 8), 'hex'))::bit(64)::bigint);
    IF (SELECT count(*) FROM accountlogonfailures f
         WHERE f.login = v_failure AND f.failed > now() - v_window) >= v_limit THEN
        RAISE EXCEPTION 'too many failed logons with this name or number: try again in a minute'
            USING ERRCODE = 'ZK006';
    END IF;

    v_codes := EXISTS (SELECT 1 FROM registry r WHERE r.key = 'AccountSystem\bUseSecurityCodes' AND r.value = '1');
    FOR v_reading IN SELECT * FROM zk_logon_readings("AccountsLogonCheck"."login") LOOP
        v_parts := zk_password_parts(v_reading.password);
        -- the digests of both sides are compared, so that the time it takes
        -- tells nothing of how much of a key was right
        v_right := v_parts IS NOT NULL
               AND sha256(convert_to(coalesce("AccountsLogonCheck"."keys"[v_reading.slot], ''), 'UTF8'))
                 = sha256(convert_to(v_parts[4], 'UTF8'));
        IF v_right AND v_reading.usable
           AND (NOT v_codes OR ("AccountsLogonCheck"."codeIndex" BETWEEN 1 AND 20
                                AND substr(v_reading.seccodes, "AccountsLogonCheck"."codeIndex" * 4 - 3, 4)
                                  = "AccountsLogonCheck"."code"))
           AND (v_found IS NULL OR v_reading.id < v_found) THEN
            v_found := v_reading.id;
        END IF;
    END LOOP;

    IF v_found IS NULL THEN
        DELETE FROM accountlogonfailures f WHERE f.failed <= now() - v_window;
        INSERT INTO accountlogonfailures (login) VALUES (v_failure);
    END IF;
    RETURN QUERY SELECT coalesce(v_found, 0);
END
$$;
COMMENT ON FUNCTION "AccountsLogonCheck"(text, integer, text, text[]) IS
    'A customer''s logon at a club computer: number is the account that login names whose stored Argon2id hash equals the key in keys at its reading''s place (the order of AccountsLogonSalt, unpadded base64), that is enabled and not blocked, and, while AccountSystem\bUseSecurityCodes is 1, whose security code codeIndex (1 to 20) is code; the lowest such number, or 0 for none, which counts as a failed logon of that text. ZK006 while the text has five failed logons in the last minute. Staff and technical logins that hold fnCompStart (42501 for others and managers). 22004 for NULL login or keys.';
GO
