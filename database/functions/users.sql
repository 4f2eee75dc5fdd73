-- Logins, groups and passwords.
--
-- A club login is a PostgreSQL LOGIN role that belongs to its group's role
-- and has a row in users. Roles belong to the whole cluster, so the
-- database takes over an existing role only when it is a plain login that
-- nothing else can have given powers to.
--
-- Passwords go only into ALTER/CREATE ROLE, which keeps the server's SCRAM
-- hash. They are never stored, logged or put into an error message: errors
-- of those statements are raised again without the statement text.

CREATE OR REPLACE FUNCTION zk_check_login_name(login_name text)
RETURNS void
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    IF login_name IS NULL OR login_name = '' THEN
        RAISE EXCEPTION 'a login name must not be empty'
            USING ERRCODE = '22023';
    END IF;
    -- longer names would be cut short by the server without a word
    IF octet_length(login_name) > 63 THEN
        RAISE EXCEPTION 'login name "%" is longer than 63 bytes', login_name
            USING ERRCODE = '22023';
    END IF;
    -- the backslash separates a login's own keys in the store
    IF login_name ~ E'[[:cntrl:]\\\\]' OR login_name <> btrim(login_name) THEN
        RAISE EXCEPTION 'login name "%" contains a backslash, a control character or surrounding blanks', login_name
            USING ERRCODE = '22023';
    END IF;
    IF lower(login_name) LIKE 'pg\_%' OR lower(login_name) LIKE 'zk\_%'
       OR lower(login_name) IN ('public', 'none', 'current_user', 'session_user', 'current_role') THEN
        RAISE EXCEPTION 'login name "%" is reserved', login_name
            USING ERRCODE = '22023';
    END IF;
END
$$;
COMMENT ON FUNCTION zk_check_login_name(text) IS
    'Raises 22023 for a name that cannot be a club login: empty, over 63 bytes, with a backslash, control character or surrounding blanks, or reserved (pg_..., zk_..., public, ...).';
GO

CREATE OR REPLACE FUNCTION zk_group_id(group_name text)
RETURNS integer
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_id integer;
BEGIN
    SELECT g.id INTO v_id
      FROM usersgroup g
     WHERE lower(g.name) = lower(group_name) OR lower(g.rolename) = lower(group_name);
    IF v_id IS NULL THEN
        RAISE EXCEPTION 'group "%" does not exist', coalesce(group_name, 'NULL')
            USING ERRCODE = '22023';
    END IF;
    RETURN v_id;
END
$$;
COMMENT ON FUNCTION zk_group_id(text) IS
    'Id of the group named group_name (Operators, Admins, Bosses) or whose role is group_name (zk_staff, ...), in any letter case; 22023 when there is none.';
GO

CREATE OR REPLACE FUNCTION zk_set_password(login_name text, password text, create_role boolean)
RETURNS void
LANGUAGE plpgsql
SET search_path = public, pg_temp
SET password_encryption = 'scram-sha-256'
AS $$
BEGIN
    -- the server would quietly clear the password instead
    IF password IS NULL OR password = '' THEN
        RAISE EXCEPTION 'an empty password is not allowed'
            USING ERRCODE = '22023';
    END IF;
    BEGIN
        IF create_role THEN
            EXECUTE format('CREATE ROLE %I WITH LOGIN INHERIT NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS PASSWORD %L',
                           login_name, password);
        ELSE
            EXECUTE format('ALTER ROLE %I WITH LOGIN PASSWORD %L', login_name, password);
        END IF;
    EXCEPTION WHEN OTHERS THEN
        -- raised again so that the statement, which holds the password,
        -- does not reach the error's context
        RAISE EXCEPTION 'could not set the password of login "%": %', login_name, SQLERRM
            USING ERRCODE = SQLSTATE;
    END;
END
$$;
COMMENT ON FUNCTION zk_set_password(text, text, boolean) IS
    'Creates the login role login_name (create_role) or makes it a login again, with the password; the server keeps only its SCRAM hash. 22023 for an empty password.';
GO

CREATE OR REPLACE FUNCTION zk_login_setup(login_name text, group_id integer, password text, adopt_role boolean)
RETURNS integer
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
    v_role     pg_catalog.pg_roles%ROWTYPE;
    v_rolename text;
    v_id       integer;
BEGIN
    PERFORM zk_check_login_name(login_name);
    SELECT g.rolename INTO STRICT v_rolename FROM usersgroup g WHERE g.id = group_id;

    SELECT * INTO v_role FROM pg_catalog.pg_roles r WHERE r.rolname = login_name;
    IF FOUND THEN
        IF NOT adopt_role THEN
            RAISE EXCEPTION 'role "%" already exists', login_name
                USING ERRCODE = '42710';
        END IF;
        IF v_role.rolsuper OR v_role.rolcreaterole OR v_role.rolcreatedb
           OR v_role.rolreplication OR v_role.rolbypassrls THEN
            RAISE EXCEPTION 'permission denied: role "%" has administrative attributes and cannot be a club login', login_name
                USING ERRCODE = '42501';
        END IF;
        -- a member of any other role could reach tables or powers past the
        -- functions (pg_read_all_data, zk_owner, a superuser by SET ROLE)
        IF EXISTS (SELECT 1
                     FROM pg_catalog.pg_auth_members m
                     JOIN pg_catalog.pg_roles g ON g.oid = m.roleid
                    WHERE m.member = v_role.oid
                      AND g.rolname NOT IN ('zk_staff', 'zk_technical', 'zk_management')) THEN
            RAISE EXCEPTION 'permission denied: role "%" has other role memberships and cannot be a club login', login_name
                USING ERRCODE = '42501';
        END IF;
        PERFORM zk_set_password(login_name, password, false);
    ELSE
        PERFORM zk_set_password(login_name, password, true);
    END IF;

    IF NOT pg_catalog.pg_has_role(login_name, v_rolename, 'MEMBER') THEN
        EXECUTE format('GRANT %I TO %I', v_rolename, login_name);
    END IF;

    INSERT INTO users (name, idusersgroup, isdelete)
    VALUES (login_name, group_id, 0)
    ON CONFLICT (name) DO UPDATE
        SET idusersgroup = EXCLUDED.idusersgroup, isdelete = 0
    RETURNING id INTO v_id;
    RETURN v_id;
END
$$;
COMMENT ON FUNCTION zk_login_setup(text, integer, text, boolean) IS
    'Makes login_name a club login of group group_id with the password: creates the role, or takes over an existing plain login role when adopt_role (42710 otherwise; 42501 for a role with administrative attributes or other memberships), grants the group role and inserts or undeletes the users row. Returns the users id.';
GO

CREATE OR REPLACE FUNCTION zk_bootstrap_login(login_name text, group_name text, password text)
RETURNS integer
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    RETURN zk_login_setup(login_name, zk_group_id(group_name), password, true);
END
$$;
COMMENT ON FUNCTION zk_bootstrap_login(text, text, text) IS
    'For the set-up scripts, run by a superuser: makes login_name a club login of group_name (Operators, Admins, Bosses or the role name) with the password, creating the role or setting the password of an existing one. Returns the users id. Granted to nobody.';
GO

CREATE OR REPLACE FUNCTION "UsersSelect"()
RETURNS TABLE (id integer, name text, "group" text, "idUsersGroup" integer, version bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    RETURN QUERY
        SELECT u.id, u.name, g.name, u.idusersgroup, zk_row_version(u.xmin)
          FROM users u
          JOIN usersgroup g ON g.id = u.idusersgroup
         WHERE u.isdelete = 0
         ORDER BY u.name, u.id;
END
$$;
COMMENT ON FUNCTION "UsersSelect"() IS
    'Requires fnBossOptions. The club logins that are not deleted, with their group''s name and id and the row''s version, by login name.';
GO

CREATE OR REPLACE FUNCTION "GroupsSelect"()
RETURNS TABLE (id integer, name text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_caller_id();
    RETURN QUERY
        SELECT g.id, g.name
          FROM usersgroup g
         ORDER BY g.id;
END
$$;
COMMENT ON FUNCTION "GroupsSelect"() IS
    'The three groups (1 Operators, 2 Admins, 3 Bosses), in id order. Any Zelkar login.';
GO

CREATE OR REPLACE FUNCTION "UsersCreate"("login_name" text, "group_name" text, "password" text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_group   integer;
    v_deleted boolean;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    PERFORM zk_check_login_name("UsersCreate"."login_name");
    v_group := zk_group_id("UsersCreate"."group_name");

    SELECT u.isdelete = 1 INTO v_deleted FROM users u WHERE u.name = "UsersCreate"."login_name";
    IF v_deleted = false THEN
        RAISE EXCEPTION 'login "%" already exists', "UsersCreate"."login_name"
            USING ERRCODE = '42710';
    END IF;
    -- a deleted login of this club may come back under its old role; any
    -- other role of the cluster is not ours to take
    PERFORM zk_login_setup("UsersCreate"."login_name", v_group, "UsersCreate"."password",
                           coalesce(v_deleted, false));
END
$$;
COMMENT ON FUNCTION "UsersCreate"(text, text, text) IS
    'Requires fnBossOptions. Creates the club login login_name in the group group_name (name or role name) with the password. 42710 when the login or a role of that name exists (a deleted login of this club is brought back), 22023 for an invalid name, unknown group or empty password.';
GO

CREATE OR REPLACE FUNCTION "UsersDelete"("idUsers" integer, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_me   integer := zk_caller_id();
    v_name text;
    v_role text;
    v_xmin xid;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    SELECT u.name, g.rolename, u.xmin INTO v_name, v_role, v_xmin
      FROM users u
      JOIN usersgroup g ON g.id = u.idusersgroup
     WHERE u.id = "UsersDelete"."idUsers" AND u.isdelete = 0
       FOR UPDATE OF u;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'login % does not exist', coalesce("UsersDelete"."idUsers"::text, 'NULL')
            USING ERRCODE = 'P0002';
    END IF;
    PERFORM zk_require_version(format('login "%s"', v_name), v_xmin, "UsersDelete"."version");
    IF "UsersDelete"."idUsers" = v_me THEN
        RAISE EXCEPTION 'permission denied: login "%" cannot delete itself', v_name
            USING ERRCODE = '42501';
    END IF;

    -- the row stays for the history that refers to it
    UPDATE users u SET isdelete = 1 WHERE u.id = "UsersDelete"."idUsers";
    IF EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = v_name) THEN
        EXECUTE format('REVOKE %I FROM %I', v_role, v_name);
        EXECUTE format('ALTER ROLE %I WITH NOLOGIN', v_name);
    END IF;
END
$$;
COMMENT ON FUNCTION "UsersDelete"(integer, bigint) IS
    'Requires fnBossOptions. Deletes the club login idUsers: marks its row deleted, takes it out of its group and makes its role NOLOGIN. P0002 for an unknown id, ZK005 when the login changed since it was read at version (UsersSelect; 22004 for NULL), 42501 for the caller''s own login.';
GO

CREATE OR REPLACE FUNCTION "UsersChangePass"("login_name" text, "pw" text, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_xmin xid;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    SELECT u.xmin INTO v_xmin FROM users u
     WHERE u.name = "UsersChangePass"."login_name" AND u.isdelete = 0
       FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'login "%" does not exist', coalesce("UsersChangePass"."login_name", 'NULL')
            USING ERRCODE = 'P0002';
    END IF;
    PERFORM zk_require_version(format('login "%s"', "UsersChangePass"."login_name"), v_xmin,
                               "UsersChangePass"."version");
    PERFORM zk_set_password("UsersChangePass"."login_name", "UsersChangePass"."pw", false);
END
$$;
COMMENT ON FUNCTION "UsersChangePass"(text, text, bigint) IS
    'Requires fnBossOptions. Sets the password of the club login login_name. P0002 for an unknown login, ZK005 when the login changed since it was read at version (UsersSelect; 22004 for NULL), 22023 for an empty password.';
GO

CREATE OR REPLACE FUNCTION "secChangePass"("oldpass" text, "newpass" text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_right('fnPassChange');
    IF NOT zk_password_matches("secChangePass"."oldpass") THEN
        RAISE EXCEPTION 'password authentication failed for login "%": the old password is wrong', session_user
            USING ERRCODE = '28P01';
    END IF;
    PERFORM zk_set_password(session_user, "secChangePass"."newpass", false);
END
$$;
COMMENT ON FUNCTION "secChangePass"(text, text) IS
    'Requires fnPassChange. Changes the calling login''s own password after checking the old one against the server''s stored secret. 28P01 for a wrong old password, 22023 for an empty new one.';
GO
