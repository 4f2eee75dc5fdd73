-- The club's computers.
--
-- Every login reads the list; only the settings right changes it. A removed
-- computer keeps its row (its sessions and periods name it) and only leaves
-- the list; its number is free again for a new computer. A change of a
-- computer carries the version of the row the page showed and is refused
-- (ZK005) when the row changed since.

CREATE OR REPLACE FUNCTION "ComputersSelect"()
RETURNS TABLE (id integer, number integer, ipaddress text, vip integer, signed integer, version bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_caller_id();
    RETURN QUERY
        SELECT c.id, c.number, c.ipaddress, c.isvip::integer, c.signedlink::integer, zk_row_version(c.xmin)
          FROM computers c
         WHERE c.isdelete = 0
         ORDER BY c.number, c.id;
END
$$;
COMMENT ON FUNCTION "ComputersSelect"() IS
    'The computers that are not deleted, in number order: id, number, ipaddress, vip (1 for a VIP computer, else 0) signed (1 when the computer holds the club key and the link to it is signed) and the row''s version. Any Zelkar login.';
GO

CREATE OR REPLACE FUNCTION zk_computer_as_shown(id_comp integer, shown bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_xmin xid;
BEGIN
    SELECT c.xmin INTO v_xmin FROM computers c WHERE c.id = id_comp AND c.isdelete = 0 FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'computer % does not exist', coalesce(id_comp::text, 'NULL')
            USING ERRCODE = 'P0002';
    END IF;
    PERFORM zk_require_version(format('computer %s', id_comp), v_xmin, shown);
END
$$;
COMMENT ON FUNCTION zk_computer_as_shown(integer, bigint) IS
    'Locks the computer id_comp: P0002 when it is unknown or deleted, 22004 for a NULL version shown, ZK005 when it changed since it was read at that version.';
GO

CREATE OR REPLACE FUNCTION zk_require_free_number(num integer, except_id integer)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM computers c
                WHERE c.number = num AND c.isdelete = 0 AND c.id IS DISTINCT FROM except_id) THEN
        RAISE EXCEPTION 'a computer with number % already exists', num
            USING ERRCODE = '23505';
    END IF;
END
$$;
COMMENT ON FUNCTION zk_require_free_number(integer, integer) IS
    'Raises 23505 when a computer other than except_id that is not deleted has the number num.';
GO

CREATE OR REPLACE FUNCTION zk_require_address(addr text, param text DEFAULT 'ipaddress')
RETURNS text
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_inet inet;
BEGIN
    PERFORM zk_require_value(addr, param);
    BEGIN
        v_inet := addr::inet;
    EXCEPTION WHEN invalid_text_representation THEN
        RAISE EXCEPTION 'invalid value for parameter "%": "%" is no IP address', param, addr
            USING ERRCODE = '22023';
    END;
    -- The server finds a computer by the exact text of the address its
    -- datagrams come from, and the relay connects to exactly the text it
    -- was given, so only that one spelling can ever match.
    IF host(v_inet) <> addr OR masklen(v_inet) <> (CASE family(v_inet) WHEN 4 THEN 32 ELSE 128 END) THEN
        RAISE EXCEPTION 'invalid value for parameter "%": write "%" as %', param, addr, host(v_inet)
            USING ERRCODE = '22023';
    END IF;
    RETURN addr;
END
$$;
COMMENT ON FUNCTION zk_require_address(text, text) IS
    'Returns addr; 22004 when it is NULL, 22023 when it is no single IP address in its plain form (10.0.0.5, not 10.0.0.05 or 10.0.0.5/24). param names the parameter for the message.';
GO

CREATE OR REPLACE FUNCTION zk_require_free_address(addr text, except_id integer)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM computers c
                WHERE c.ipaddress = addr AND c.isdelete = 0 AND c.id IS DISTINCT FROM except_id) THEN
        RAISE EXCEPTION 'a computer with address % already exists', addr
            USING ERRCODE = '23505';
    END IF;
END
$$;
COMMENT ON FUNCTION zk_require_free_address(text, integer) IS
    'Raises 23505 when a computer other than except_id that is not deleted has the address addr.';
GO

CREATE OR REPLACE FUNCTION "ComputersAdd"("number" integer, "ipaddress" text, "vip" integer, "signed" integer)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_number  integer;
    v_address text;
    v_vip     smallint;
    v_signed  smallint;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    v_number  := zk_require_value("ComputersAdd"."number", 'number');
    v_address := zk_require_address("ComputersAdd"."ipaddress");
    v_vip     := zk_require_flag("ComputersAdd"."vip", 'vip');
    v_signed  := zk_require_flag("ComputersAdd"."signed", 'signed');
    PERFORM zk_require_free_number(v_number, NULL);
    PERFORM zk_require_free_address(v_address, NULL);

    INSERT INTO computers (number, ipaddress, isvip, signedlink)
    VALUES (v_number, v_address, v_vip, v_signed);
END
$$;
COMMENT ON FUNCTION "ComputersAdd"(integer, text, integer, integer) IS
    'Requires fnBossOptions. Adds a computer with this number, address, VIP flag and signed-link flag (0/1 each). 23505 when a computer that is not deleted has the number or the address, 22023 for an address that is no plain IP address or a bad flag, 22004 for NULL. The running server sees it after the next logon.';
GO

CREATE OR REPLACE FUNCTION "ComputersUpdate"("idComp" integer, "number" integer, "ipaddress" text, "vip" integer,
                                             "signed" integer, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_number  integer;
    v_address text;
    v_vip     smallint;
    v_signed  smallint;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    v_number  := zk_require_value("ComputersUpdate"."number", 'number');
    v_address := zk_require_address("ComputersUpdate"."ipaddress");
    v_vip     := zk_require_flag("ComputersUpdate"."vip", 'vip');
    v_signed  := zk_require_flag("ComputersUpdate"."signed", 'signed');

    PERFORM zk_computer_as_shown("ComputersUpdate"."idComp", "ComputersUpdate"."version");
    PERFORM zk_require_free_number(v_number, "ComputersUpdate"."idComp");
    PERFORM zk_require_free_address(v_address, "ComputersUpdate"."idComp");

    UPDATE computers c
       SET number = v_number, ipaddress = v_address, isvip = v_vip, signedlink = v_signed
     WHERE c.id = "ComputersUpdate"."idComp";
END
$$;
COMMENT ON FUNCTION "ComputersUpdate"(integer, integer, text, integer, integer, bigint) IS
    'Requires fnBossOptions. Sets the number, address, VIP flag and signed-link flag (0/1 each) of the computer idComp. version is the computer''s as ComputersSelect returned it: ZK005 when it changed since (nothing is written). P0002 for an unknown or deleted computer, 23505 when another computer that is not deleted has the number or the address, 22023 for an address that is no plain IP address or a bad flag, 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "ComputersDelete"("idComp" integer, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_right('fnBossOptions');

    -- The lock waits for a session being started or moved onto the
    -- computer, so that its part is seen below.
    PERFORM zk_computer_as_shown("ComputersDelete"."idComp", "ComputersDelete"."version");
    -- A session still current on the computer would come back from the
    -- session list on a computer the server no longer knows. One whose time
    -- is up counts too: the server has yet to close it.
    IF EXISTS (SELECT 1 FROM sessionsadd a
                WHERE a.idcomputers = "ComputersDelete"."idComp" AND a.closed = 0) THEN
        RAISE EXCEPTION 'computer % has a running session; stop it first', "ComputersDelete"."idComp"
            USING ERRCODE = '55006';
    END IF;

    UPDATE computers c SET isdelete = 1 WHERE c.id = "ComputersDelete"."idComp";
END
$$;
COMMENT ON FUNCTION "ComputersDelete"(integer, bigint) IS
    'Requires fnBossOptions. Marks the computer idComp deleted: it leaves the list, its history stays. P0002 for an unknown or already deleted computer, ZK005 when it changed since it was read at version (22004 for NULL), 55006 while a session that is not stopped is on it.';
GO
