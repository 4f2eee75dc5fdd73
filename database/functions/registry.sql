-- The key/value store.
--
-- Every login reads every key. Writing is narrower: the install stores every
-- key the program reads (registrydefaults), and a missing key may be created
-- only with that default, except by whoever may change the key; changing a
-- key that exists takes the settings right, except for the keys that the
-- desk's own server writes in its ordinary work. Every change of a key that
-- exists says which value the writer read of it, and is refused when the
-- key holds another by then: a page writes only what it showed.

CREATE OR REPLACE FUNCTION "RegistrySelect"("key" text)
RETURNS TABLE ("value" text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_caller_id();
    RETURN QUERY
        SELECT r.value
          FROM registry r
         WHERE r.key = "RegistrySelect"."key";
END
$$;
COMMENT ON FUNCTION "RegistrySelect"(text) IS
    'The stored value of key: one row, or none when the key is not stored. Any Zelkar login.';
GO

CREATE OR REPLACE FUNCTION "RegistrySelectAll"()
RETURNS TABLE ("key" text, "value" text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_caller_id();
    RETURN QUERY SELECT r.key, r.value FROM registry r;
END
$$;
COMMENT ON FUNCTION "RegistrySelectAll"() IS
    'Every stored key with its value, so that a desk reading many keys asks once. Any Zelkar login.';
GO

CREATE OR REPLACE FUNCTION zk_registry_writable(k text, new_value text, old_value text)
RETURNS boolean
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_login   text := session_user;
BEGIN
    IF zk_has_right('fnBossOptions') THEN
        RETURN true;
    END IF;
    -- per-operator settings (op1\bShowTechCompsInfo) and the last-logon note
    IF left(k, length(v_login) + 1) = v_login || E'\\' OR k = 'LastLogon' || v_login THEN
        RETURN true;
    END IF;
    -- the monitor-mode notice is confirmed by whoever sees it
    IF k = 'dontshowManagerFirstLogon' THEN
        RETURN zk_has_right('fnRemoteControl');
    END IF;
    -- the desk edits the task-kill template
    IF k = 'TasksTemplate' THEN
        RETURN true;
    END IF;
    RETURN false;
END
$$;
COMMENT ON FUNCTION zk_registry_writable(text, text, text) IS
    'True when the calling login may change the existing key k from old_value to new_value.';
GO

CREATE OR REPLACE FUNCTION "RegistryInsert"("key" text, "value" text, "shown" text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_key   text := "RegistryInsert"."key";
    v_value text := coalesce("RegistryInsert"."value", '');
    v_old   text;
BEGIN
    PERFORM zk_caller_id();
    PERFORM zk_require_value(v_key, 'key');
    PERFORM zk_require_value("RegistryInsert"."shown", 'shown');
    -- the gateway's address is used as an address: a typo would drop every internet message
    IF v_key = 'UnixServerIP' THEN
        PERFORM zk_require_address(v_value, 'value');
    END IF;

    SELECT r.value INTO v_old FROM registry r WHERE r.key = v_key FOR UPDATE;
    IF NOT FOUND THEN
        IF v_key = 'BaseVersion' THEN
            RAISE EXCEPTION 'permission denied: BaseVersion is set only by installing or upgrading the database'
                USING ERRCODE = '42501';
        END IF;
        -- The install stored every club option; a missing key is created with the
        -- program's default, or by whoever could change it afterwards.
        IF NOT (coalesce((SELECT d.value = v_value FROM registrydefaults d WHERE d.key = v_key), false)
                OR zk_registry_writable(v_key, v_value, '')) THEN
            RAISE EXCEPTION 'permission denied: login "%" may not create the key "%" with this value', session_user, v_key
                USING ERRCODE = '42501';
        END IF;
        INSERT INTO registry (key, value) VALUES (v_key, v_value)
            ON CONFLICT (key) DO NOTHING;
        IF FOUND THEN
            RETURN;
        END IF;
        -- another connection stored it in the meantime: this is a change now
        SELECT r.value INTO v_old FROM registry r WHERE r.key = v_key FOR UPDATE;
    END IF;

    IF v_old = v_value THEN
        RETURN;
    END IF;
    IF v_key = 'BaseVersion' THEN
        RAISE EXCEPTION 'permission denied: BaseVersion is set only by installing or upgrading the database'
            USING ERRCODE = '42501';
    END IF;
    IF NOT zk_registry_writable(v_key, v_value, v_old) THEN
        RAISE EXCEPTION 'permission denied: login "%" may not change the key "%"', session_user, v_key
            USING ERRCODE = '42501';
    END IF;
    IF v_old <> "RegistryInsert"."shown" THEN
        RAISE EXCEPTION 'the key "%" changed since it was read', v_key
            USING ERRCODE = 'ZK005', HINT = 'Read it anew and decide again.';
    END IF;

    UPDATE registry r SET value = v_value WHERE r.key = v_key;
END
$$;
COMMENT ON FUNCTION "RegistryInsert"(text, text, text) IS
    'Stores value under key. shown is the value the writer read of the key: when the key holds another now, nothing is written (ZK005); a key that already holds value is left as it is, and a missing key is created whatever shown says; 22004 for a NULL shown. A missing key may be stored with its default from registrydefaults by any login, otherwise under the rules for changing it; an existing key is changed only with fnBossOptions, or when it is the caller''s own (login\..., LastLogon<login>), dontshowManagerFirstLogon with fnRemoteControl, or TasksTemplate. PrinterScanId, how far PrinterCharge has charged the print log, is moved by that function (or the management), so that no desk skips print jobs. BaseVersion never changes here. A NULL value is stored as the empty text. 42501 when refused, 22004 for a NULL key, 22023 for an UnixServerIP that is no IP address in its plain form.';
GO
