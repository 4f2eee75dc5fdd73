-- Who is calling, and what may he do.
--
-- Every API function runs as zk_owner (SECURITY DEFINER), so current_user
-- says nothing about the caller: the caller is session_user, the login
-- that opened the connection, and what he may do is what the rights table
-- gives his group in this database. These helpers are granted to nobody.

CREATE OR REPLACE FUNCTION zk_caller_id()
RETURNS integer
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_id integer;
BEGIN
    SELECT u.id INTO v_id
      FROM users u
     WHERE u.name = session_user AND u.isdelete = 0;
    IF v_id IS NULL THEN
        RAISE EXCEPTION 'permission denied: login "%" is not a Zelkar user', session_user
            USING ERRCODE = '42501';
    END IF;
    RETURN v_id;
END
$$;
COMMENT ON FUNCTION zk_caller_id() IS
    'Users id of the calling login (session_user); 42501 when the login is not a Zelkar user of this database.';
GO

CREATE OR REPLACE FUNCTION zk_caller_group()
RETURNS integer
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_group integer;
BEGIN
    SELECT u.idusersgroup INTO v_group
      FROM users u
     WHERE u.name = session_user AND u.isdelete = 0;
    IF v_group IS NULL THEN
        RAISE EXCEPTION 'permission denied: login "%" is not a Zelkar user', session_user
            USING ERRCODE = '42501';
    END IF;
    RETURN v_group;
END
$$;
COMMENT ON FUNCTION zk_caller_group() IS
    'Group id (1 staff, 2 technical, 3 management) of the calling login; 42501 when it is not a Zelkar user.';
GO

CREATE OR REPLACE FUNCTION zk_has_right(fn text)
RETURNS boolean
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_group integer := zk_caller_group();
    v_flag  smallint;
BEGIN
    SELECT CASE v_group
               WHEN 1 THEN f.roperators
               WHEN 2 THEN f.radmins
               WHEN 3 THEN f.rbosses
           END
      INTO v_flag
      FROM functions f
     WHERE f.name = fn;
    RETURN coalesce(v_flag = 1, false);
END
$$;
COMMENT ON FUNCTION zk_has_right(text) IS
    'True when the group of the calling login holds the right fn; false for an unknown right; 42501 for an unknown login.';
GO

CREATE OR REPLACE FUNCTION zk_require_right(fn text)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    IF NOT zk_has_right(fn) THEN
        RAISE EXCEPTION 'permission denied: function % is not granted to login "%"', fn, session_user
            USING ERRCODE = '42501';
    END IF;
END
$$;
COMMENT ON FUNCTION zk_require_right(text) IS
    'Raises 42501 unless the group of the calling login holds the right fn.';
GO

CREATE OR REPLACE FUNCTION zk_is_manager()
RETURNS boolean
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    RETURN zk_has_right('fnManagerRights');
END
$$;
COMMENT ON FUNCTION zk_is_manager() IS
    'True when the calling login is a manager (its group holds fnManagerRights): its server only watches.';
GO

CREATE OR REPLACE FUNCTION zk_require_not_manager(what text)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    IF zk_is_manager() THEN
        RAISE EXCEPTION 'permission denied: login "%" is a manager and does not write %', session_user, what
            USING ERRCODE = '42501';
    END IF;
END
$$;
COMMENT ON FUNCTION zk_require_not_manager(text) IS
    'Raises 42501 when the calling login is a manager; what names the refused kind of write for the message.';
GO

CREATE OR REPLACE FUNCTION zk_require_moment_near(moment timestamp without time zone, param text)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_text    text;
    v_minutes integer := 5;
BEGIN
    -- Management may book a correction at another moment; the desk books
    -- what happens now, by a clock set from ours at logon.
    IF zk_caller_group() = 3 THEN
        RETURN;
    END IF;
    SELECT r.value INTO v_text FROM registry r WHERE r.key = 'MomentToleranceMinutes';
    IF v_text ~ '^[0-9]{1,9}$' THEN
        v_minutes := v_text::integer;
    END IF;
    IF abs(extract(epoch FROM moment - localtimestamp)) > v_minutes::numeric * 60 THEN
        RAISE EXCEPTION 'invalid value for parameter "%": % lies more than % minutes from the database''s clock (%)',
                param, moment, v_minutes, localtimestamp(0)
            USING ERRCODE = 'ZK002';
    END IF;
END
$$;
COMMENT ON FUNCTION zk_require_moment_near(timestamp without time zone, text) IS
    'Raises ZK002 when the calling login is not of the management group and moment lies further from the database''s clock than MomentToleranceMinutes (5 when not a number).';
GO

CREATE OR REPLACE FUNCTION zk_require_moment(moment timestamp without time zone, param text)
RETURNS timestamp without time zone
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_moment timestamp(0) without time zone := date_trunc('second', zk_require_value(moment, param));
BEGIN
    PERFORM zk_require_moment_near(v_moment, param);
    RETURN v_moment;
END
$$;
COMMENT ON FUNCTION zk_require_moment(timestamp without time zone, text) IS
    'The moment of something happening now, cut to the second: 22004 for NULL, ZK002 when the calling login is not of the management group and it lies too far from the database''s clock (zk_require_moment_near).';
GO

CREATE OR REPLACE FUNCTION zk_last_close_held()
RETURNS timestamp without time zone
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
    -- The lock makes a close wait for the money being written and money
    -- wait for a close being written, so that the close returned is the
    -- last one that money could fall behind.
    LOCK TABLE shifts IN ROW EXCLUSIVE MODE;
    RETURN (SELECT max(s.moment) FROM shifts s);
END
$$;
COMMENT ON FUNCTION zk_last_close_held() IS
    'The moment of the last close of a shift (NULL before the first), with the shifts table held against a close until the commit: what every function that moves money dates it against.';
GO

CREATE OR REPLACE FUNCTION zk_open_shift_moment(moment timestamp without time zone, param text)
RETURNS timestamp without time zone
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_close timestamp without time zone := zk_last_close_held();
BEGIN
    IF moment < v_close THEN
        RAISE EXCEPTION 'invalid value for parameter "%": % is before the last close of the shift (%)',
                param, moment, v_close
            USING ERRCODE = 'ZK003';
    END IF;
    -- Moments are kept to the second and a close takes its whole second:
    -- money of that second that comes after the close goes to the next one.
    IF moment = v_close THEN
        RETURN moment + interval '1 second';
    END IF;
    RETURN moment;
END
$$;
COMMENT ON FUNCTION zk_open_shift_moment(timestamp without time zone, text) IS
    'The moment at which money taken or given at moment is counted: moment itself, or the second after the last close of a shift when moment is that close''s second (the close took it). Raises ZK003 when moment lies before the last close, for every login: money in a closed shift would belong to no shift. Holds the shifts table against a close until the commit.';
GO

CREATE OR REPLACE FUNCTION zk_settlement_after_close(stop timestamp without time zone)
RETURNS timestamp without time zone
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_close timestamp without time zone := zk_last_close_held();
BEGIN
    IF stop > v_close OR v_close IS NULL THEN
        RETURN NULL;
    END IF;
    RETURN greatest(localtimestamp(0), v_close + interval '1 second');
END
$$;
COMMENT ON FUNCTION zk_settlement_after_close(timestamp without time zone) IS
    'For a session that ran its planned time and is stopped at stop: NULL when stop lies after the last close of a shift (its money counts at the stop), otherwise when its money changes hands instead, now and after that close. A stop at its planned end is no new money dated back, so it is never refused. Holds the shifts table against a close until the commit.';
GO

CREATE OR REPLACE FUNCTION zk_require_money_moment(moment timestamp without time zone, param text)
RETURNS timestamp without time zone
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_moment timestamp(0) without time zone := zk_require_moment(moment, param);
BEGIN
    RETURN zk_open_shift_moment(v_moment, param);
END
$$;
COMMENT ON FUNCTION zk_require_money_moment(timestamp without time zone, text) IS
    'The moment money changes hands now, cut to the second and counted after the last close of a shift (zk_open_shift_moment): what zk_require_moment raises, and ZK003 when it lies before that close.';
GO

CREATE OR REPLACE FUNCTION zk_require_name(val text, param text)
RETURNS text
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_value(val, param);
    IF btrim(val) = '' THEN
        RAISE EXCEPTION 'invalid value for parameter "%": a name must not be blank', param
            USING ERRCODE = '22023';
    END IF;
    RETURN val;
END
$$;
COMMENT ON FUNCTION zk_require_name(text, text) IS
    'Returns val; 22004 when it is NULL, 22023 when it is blank. param names the parameter for the message.';
GO

CREATE OR REPLACE FUNCTION zk_require_money(val numeric, param text, sign text)
RETURNS numeric
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_val numeric;
BEGIN
    PERFORM zk_require_value(val, param);
    -- NaN equals NaN in PostgreSQL and the infinities compare like numbers, so
    -- they are named here before any comparison could let them through.
    IF val = 'NaN'::numeric OR val IN ('Infinity'::numeric, '-Infinity'::numeric) THEN
        RAISE EXCEPTION 'invalid value for parameter "%": % (money is a finite number)', param, val
            USING ERRCODE = '22023';
    END IF;
    -- Money is kept to four places, rounded half away from zero as round()
    -- does; the sign is judged on what is kept, so a sum that rounds to
    -- nothing is no top-up.
    v_val := round(val, 4);
    IF abs(v_val) > 1e9 THEN
        RAISE EXCEPTION 'invalid value for parameter "%": % (at most 1000000000)', param, val
            USING ERRCODE = '22023';
    END IF;
    IF sign = 'positive' THEN
        IF v_val <= 0 THEN
            RAISE EXCEPTION 'invalid value for parameter "%": % (must be above 0)', param, val
                USING ERRCODE = '22023';
        END IF;
    ELSIF sign = 'not_negative' THEN
        IF v_val < 0 THEN
            RAISE EXCEPTION 'invalid value for parameter "%": % (must not be negative)', param, val
                USING ERRCODE = '22023';
        END IF;
    ELSIF sign IS DISTINCT FROM 'signed' THEN
        RAISE EXCEPTION 'zk_require_money: unknown sign rule "%"', sign
            USING ERRCODE = '22023';
    END IF;
    RETURN v_val;
END
$$;
COMMENT ON FUNCTION zk_require_money(numeric, text, text) IS
    'The one rule for an amount of money: returns val rounded half away from zero to four places. 22004 when it is NULL; 22023 when it is NaN or infinite, above 1e9 in size after rounding, or breaks sign: ''positive'' (a top-up or a payment: above 0 after rounding), ''not_negative'' (a price or a sum paid: 0 or more) or ''signed'' (a correction: either sign). param names the parameter for the message.';
GO

CREATE OR REPLACE FUNCTION zk_require_count(val bigint, param text)
RETURNS bigint
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_value(val, param);
    IF val < 0 THEN
        RAISE EXCEPTION 'invalid value for parameter "%": % (must not be negative)', param, val
            USING ERRCODE = '22023';
    END IF;
    RETURN val;
END
$$;
COMMENT ON FUNCTION zk_require_count(bigint, text) IS
    'Returns val, a count of something (bytes, pages): 22004 when it is NULL, 22023 when it is negative. param names the parameter for the message.';
GO

CREATE OR REPLACE FUNCTION zk_require_flag(val integer, param text)
RETURNS smallint
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    IF val IS NULL OR val NOT IN (0, 1) THEN
        RAISE EXCEPTION 'invalid value for parameter "%": % (expected 0 or 1)', param, coalesce(val::text, 'NULL')
            USING ERRCODE = '22023';
    END IF;
    RETURN val::smallint;
END
$$;
COMMENT ON FUNCTION zk_require_flag(integer, text) IS
    'Returns a 0/1 flag parameter as smallint; 22023 for NULL or any other value.';
GO

CREATE OR REPLACE FUNCTION zk_require_value(val anyelement, param text)
RETURNS anyelement
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    IF val IS NULL THEN
        RAISE EXCEPTION 'parameter "%" must not be NULL', param
            USING ERRCODE = '22004';
    END IF;
    RETURN val;
END
$$;
COMMENT ON FUNCTION zk_require_value(anyelement, text) IS
    'Returns val; 22004 when it is NULL. param names the parameter for the message.';
GO

-- A page writes what it showed: each select that a page edits from returns the
-- version of every row, and each change of a row takes that version back and
-- is refused when the row changed since. The version is the row's xmin, the
-- transaction that wrote it last, which every change of the row moves on
-- (psql's too) and no table has to keep.
CREATE OR REPLACE FUNCTION zk_row_version(x xid)
RETURNS bigint
LANGUAGE sql IMMUTABLE
SET search_path = public, pg_temp
AS $$
    SELECT x::text::bigint
$$;
COMMENT ON FUNCTION zk_row_version(xid) IS
    'The version of a row as the selects return it: its xmin, as a number.';
GO

CREATE OR REPLACE FUNCTION zk_require_version(what text, current xid, shown bigint)
RETURNS void
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_value(shown, 'version');
    IF zk_row_version(current) <> shown THEN
        RAISE EXCEPTION '% changed since it was read', what
            USING ERRCODE = 'ZK005', HINT = 'Read it anew and decide again.';
    END IF;
END
$$;
COMMENT ON FUNCTION zk_require_version(text, xid, bigint) IS
    'Raises 22004 when shown is NULL and ZK005 when the row whose xmin is current is no longer at the version shown (what names it in the message). Call it with the row locked.';
GO
