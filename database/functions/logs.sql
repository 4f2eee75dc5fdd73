-- The database log.

CREATE OR REPLACE FUNCTION "LogsInsert"("prioritet" integer, "message" text, "moment" timestamp without time zone)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_user      integer := zk_caller_id();
    v_prioritet integer := zk_require_value("LogsInsert"."prioritet", 'prioritet');
    -- the program drops fractions of a second from every time it sends;
    -- without a time the database clock is used
    v_moment    timestamp(0) without time zone :=
                    date_trunc('second', coalesce("LogsInsert"."moment", localtimestamp));
BEGIN
    INSERT INTO logs (moment, prioritet, message, idusers, recorded)
    VALUES (v_moment, v_prioritet, coalesce("LogsInsert"."message", ''), v_user, localtimestamp(0));
END
$$;
COMMENT ON FUNCTION "LogsInsert"(integer, text, timestamp without time zone) IS
    'Writes one line of the database log for the calling login, at the moment given (the database''s clock when NULL) and with the database''s own time beside it (recorded). Any Zelkar login. 22004 for a NULL prioritet.';
GO
