-- TCP port mappings: the ports on which the server relays the club
-- computers' connections, and where each one goes. Every login reads them
-- (the server opens them at logon); only the settings right changes them.
-- A port is 1 to 65535 and carries one mapping; the target is one plain IP
-- address, because the relay never resolves names.

CREATE OR REPLACE FUNCTION zk_require_port(port integer, param text)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_value(port, param);
    IF port < 1 OR port > 65535 THEN
        RAISE EXCEPTION 'invalid value for parameter "%": port % is outside 1 to 65535', param, port
            USING ERRCODE = '22023';
    END IF;
    RETURN port;
END
$$;
COMMENT ON FUNCTION zk_require_port(integer, text) IS
    'Returns port; 22004 when it is NULL, 22023 when it is outside 1 to 65535 (param names it in the message).';
GO

CREATE OR REPLACE FUNCTION "MappingsSelect"()
RETURNS TABLE (id integer, listenport integer, mappedip text, mappedport integer, version bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_caller_id();
    RETURN QUERY
        SELECT m.id, m.listenport, m.mappedip, m.mappedport, zk_row_version(m.xmin)
          FROM mappings m ORDER BY m.id;
END
$$;
COMMENT ON FUNCTION "MappingsSelect"() IS
    'The TCP port mappings in row order: id, listenport, mappedip, mappedport and the row''s version. Any Zelkar login.';
GO

CREATE OR REPLACE FUNCTION "MappingsAdd"("listenport" integer, "mappedport" integer, "mappedip" text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_listen integer;
    v_port   integer;
    v_ip     text;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    v_listen := zk_require_port("MappingsAdd"."listenport", 'listenport');
    v_port := zk_require_port("MappingsAdd"."mappedport", 'mappedport');
    v_ip := zk_require_address("MappingsAdd"."mappedip", 'mappedip');
    LOCK TABLE mappings IN SHARE ROW EXCLUSIVE MODE;
    IF EXISTS (SELECT 1 FROM mappings m WHERE m.listenport = v_listen) THEN
        RAISE EXCEPTION 'port % already carries a mapping', v_listen
            USING ERRCODE = '23505';
    END IF;
    INSERT INTO mappings (listenport, mappedip, mappedport) VALUES (v_listen, v_ip, v_port);
END
$$;
COMMENT ON FUNCTION "MappingsAdd"(integer, integer, text) IS
    'Requires fnBossOptions. Adds a mapping: the server listens on listenport and relays to mappedip:mappedport. 22023 for a port outside 1 to 65535 or a mappedip that is no single plain IP address, 23505 for a listenport another mapping has, 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "MappingsDelete"("id" integer, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_xmin xid;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    SELECT m.xmin INTO v_xmin FROM mappings m WHERE m.id = zk_require_value("MappingsDelete"."id", 'id') FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'mapping % does not exist', "MappingsDelete"."id"
            USING ERRCODE = 'P0002';
    END IF;
    PERFORM zk_require_version(format('mapping %s', "MappingsDelete"."id"), v_xmin, "MappingsDelete"."version");
    DELETE FROM mappings m WHERE m.id = "MappingsDelete"."id";
END
$$;
COMMENT ON FUNCTION "MappingsDelete"(integer, bigint) IS
    'Requires fnBossOptions. Removes the mapping with this id. version is the mapping''s as MappingsSelect returned it: ZK005 when it changed since (nothing is removed). P0002 for an unknown id, 22004 for NULL.';
GO
