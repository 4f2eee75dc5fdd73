-- What the server asks right after a logon.

CREATE OR REPLACE FUNCTION "OnInitDatabase"()
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_user integer := zk_caller_id();
BEGIN
    INSERT INTO journalop (moment, idusers, action, address)
    VALUES (localtimestamp(0), v_user, 'logon', coalesce(host(inet_client_addr()), ''));
    -- whatever ended while no desk was there ends now, before the desk reads
    -- the sessions
    PERFORM zk_stop_overdue(localtimestamp(0));
END
$$;
COMMENT ON FUNCTION "OnInitDatabase"() IS
    'Run once after each logon: records the logon (login, time, client address) in the operators'' journal and stops the sessions whose planned stop has passed (zk_stop_overdue). Any Zelkar login.';
GO

CREATE OR REPLACE FUNCTION "GetLogonInfo"()
RETURNS TABLE ("isManager" integer, "Date" timestamp without time zone)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
    RETURN QUERY
        -- To the millisecond: the program's clock follows this one, and a clock rounded to
        -- the second would read a change made just now as one still to come.
        SELECT CASE WHEN zk_is_manager() THEN 1 ELSE 0 END,
               localtimestamp(3);
END
$$;
COMMENT ON FUNCTION "GetLogonInfo"() IS
    'One row: isManager = 1 when the calling login''s group holds fnManagerRights, else 0; Date = the database clock (club local time, to the millisecond). Any Zelkar login.';
GO

CREATE OR REPLACE FUNCTION "FunctionsSelect"()
RETURNS TABLE ("name" text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_group integer := zk_caller_group();
BEGIN
    RETURN QUERY
        SELECT f.name
          FROM functions f
         WHERE CASE v_group
                   WHEN 1 THEN f.roperators
                   WHEN 2 THEN f.radmins
                   WHEN 3 THEN f.rbosses
               END = 1
         ORDER BY f.id;
END
$$;
COMMENT ON FUNCTION "FunctionsSelect"() IS
    'The rights that the calling login''s group holds, one name per row, in id order. Any Zelkar login.';
GO
