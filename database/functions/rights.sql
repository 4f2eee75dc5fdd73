-- The rights page.

CREATE OR REPLACE FUNCTION "RightsSelect"()
RETURNS TABLE (id integer, name text, "rOperators" integer, "rAdmins" integer, "rBosses" integer,
               "bossesOnly" integer, version bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_caller_id();
    RETURN QUERY
        SELECT f.id, f.name, f.roperators::integer, f.radmins::integer, f.rbosses::integer,
               f.bossesonly::integer, zk_row_version(f.xmin)
          FROM functions f
         ORDER BY f.id;
END
$$;
COMMENT ON FUNCTION "RightsSelect"() IS
    'Every right with its 0/1 flag for staff (rOperators), technical staff (rAdmins) and management (rBosses), and bossesOnly 1 for a right that only management may ever hold (RightsUpdate refuses to give it to anyone else), and the row''s version, in id order; fnManagerRights included. Any Zelkar login.';
GO

CREATE OR REPLACE FUNCTION "RightsUpdate"("idFunctions" integer, "rOperators" integer, "rAdmins" integer, "rBosses" integer,
                                          "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_operators smallint;
    v_admins    smallint;
    v_bosses    smallint;
    v_row       functions%ROWTYPE;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    v_operators := zk_require_flag("RightsUpdate"."rOperators", 'rOperators');
    v_admins    := zk_require_flag("RightsUpdate"."rAdmins", 'rAdmins');
    v_bosses    := zk_require_flag("RightsUpdate"."rBosses", 'rBosses');

    SELECT * INTO v_row FROM functions f WHERE f.id = "RightsUpdate"."idFunctions" FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'right % does not exist', coalesce("RightsUpdate"."idFunctions"::text, 'NULL')
            USING ERRCODE = 'P0002';
    END IF;
    IF v_row.locked = 1 THEN
        RAISE EXCEPTION 'permission denied: right % cannot be changed', v_row.name
            USING ERRCODE = '42501';
    END IF;
    IF v_bosses <> 1 THEN
        RAISE EXCEPTION 'permission denied: management keeps every right (%)', v_row.name
            USING ERRCODE = '42501';
    END IF;
    IF v_row.bossesonly = 1 AND (v_operators = 1 OR v_admins = 1) THEN
        RAISE EXCEPTION 'permission denied: right % belongs to management only', v_row.name
            USING ERRCODE = '42501';
    END IF;

    PERFORM zk_require_version(format('right %s', v_row.name), (SELECT f.xmin FROM functions f WHERE f.id = v_row.id),
                               "RightsUpdate"."version");

    UPDATE functions f
       SET roperators = v_operators, radmins = v_admins
     WHERE f.id = v_row.id;
END
$$;
COMMENT ON FUNCTION "RightsUpdate"(integer, integer, integer, integer, bigint) IS
    'Requires fnBossOptions. Sets whether staff and technical staff hold the right idFunctions (flags 0/1; 22023 otherwise). version is the right''s as RightsSelect returned it: ZK005 when it changed since (nothing is written), 22004 for NULL. Management keeps every right (rBosses must be 1), management-only rights stay 0 for the others, fnManagerRights cannot be changed: 42501. P0002 for an unknown id. Takes effect at the next logon.';
GO
