-- Uncontrolled time.
--
-- The server only reports marks; the periods are kept here. The club is
-- watched while a server sends its timer mark; a computer is unwatched from
-- the moment it stops answering until it answers again. A manager's server
-- only watches, so it never writes marks.

CREATE OR REPLACE FUNCTION "UnControlClubStart"("now" timestamp without time zone)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_now  timestamp(0) without time zone;
    v_last timestamp(0) without time zone;
BEGIN
    PERFORM zk_caller_id();
    PERFORM zk_require_not_manager('uncontrolled-time marks');
    v_now := zk_require_moment("UnControlClubStart"."now", 'now');

    SELECT m.lastmark INTO v_last FROM uncontrolclubmark m FOR UPDATE;
    IF FOUND THEN
        -- nobody watched the club from the last mark until now
        IF v_last < v_now THEN
            INSERT INTO uncontrolclub (start, stop) VALUES (v_last, v_now);
        END IF;
        UPDATE uncontrolclubmark SET lastmark = v_now;
    ELSE
        INSERT INTO uncontrolclubmark (onerow, lastmark) VALUES (true, v_now)
            ON CONFLICT (onerow) DO UPDATE SET lastmark = EXCLUDED.lastmark;
    END IF;
END
$$;
COMMENT ON FUNCTION "UnControlClubStart"(timestamp without time zone) IS
    'The club is watched again from now: the span from the last mark to now (if there was an earlier mark) becomes an uncontrolled period of the club, and now becomes the last mark. 42501 for managers. ZK002 when now lies further from the database''s clock than MomentToleranceMinutes.';
GO

CREATE OR REPLACE FUNCTION "UnControlClubTimer"("now" timestamp without time zone)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_now timestamp(0) without time zone;
BEGIN
    PERFORM zk_caller_id();
    PERFORM zk_require_not_manager('uncontrolled-time marks');
    v_now := zk_require_moment("UnControlClubTimer"."now", 'now');

    INSERT INTO uncontrolclubmark (onerow, lastmark) VALUES (true, v_now)
        ON CONFLICT (onerow) DO UPDATE SET lastmark = EXCLUDED.lastmark;
END
$$;
COMMENT ON FUNCTION "UnControlClubTimer"(timestamp without time zone) IS
    'The club is watched at this moment: now becomes the last mark. 42501 for managers. ZK002 when now lies further from the database''s clock than MomentToleranceMinutes.';
GO

CREATE OR REPLACE FUNCTION zk_require_computer(id_comp integer)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM computers c WHERE c.id = id_comp) THEN
        RAISE EXCEPTION 'computer % does not exist', coalesce(id_comp::text, 'NULL')
            USING ERRCODE = 'P0002';
    END IF;
END
$$;
COMMENT ON FUNCTION zk_require_computer(integer) IS
    'Raises P0002 when there is no computer with id id_comp.';
GO

CREATE OR REPLACE FUNCTION "UnControlCompStart"("idComp" integer, "now" timestamp without time zone)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_now timestamp(0) without time zone;
BEGIN
    PERFORM zk_caller_id();
    PERFORM zk_require_not_manager('uncontrolled-time marks');
    PERFORM zk_require_computer("UnControlCompStart"."idComp");
    v_now := zk_require_moment("UnControlCompStart"."now", 'now');

    INSERT INTO uncontrolcomp (idcomputers, start, stop)
    VALUES ("UnControlCompStart"."idComp", v_now, v_now);
END
$$;
COMMENT ON FUNCTION "UnControlCompStart"(integer, timestamp without time zone) IS
    'The computer idComp stopped answering: opens a new uncontrolled period for it, from now to now. P0002 for an unknown computer, 42501 for managers, ZK002 when now lies further from the database''s clock than MomentToleranceMinutes.';
GO

CREATE OR REPLACE FUNCTION "UnControlCompTimer"("idComp" integer, "now" timestamp without time zone)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_now timestamp(0) without time zone;
BEGIN
    PERFORM zk_caller_id();
    PERFORM zk_require_not_manager('uncontrolled-time marks');
    PERFORM zk_require_computer("UnControlCompTimer"."idComp");
    v_now := zk_require_moment("UnControlCompTimer"."now", 'now');

    -- a stop never moves back, whatever the clock of the caller says
    UPDATE uncontrolcomp u
       SET stop = greatest(u.stop, v_now)
     WHERE u.id = (SELECT l.id
                     FROM uncontrolcomp l
                    WHERE l.idcomputers = "UnControlCompTimer"."idComp"
                    ORDER BY l.start DESC, l.id DESC
                    LIMIT 1);
END
$$;
COMMENT ON FUNCTION "UnControlCompTimer"(integer, timestamp without time zone) IS
    'The computer idComp is still (or was until now) unwatched: its latest uncontrolled period is extended to now; nothing happens when it has none. P0002 for an unknown computer, 42501 for managers, ZK002 when now lies further from the database''s clock than MomentToleranceMinutes.';
GO

CREATE OR REPLACE FUNCTION "SessionsReadUncontrolState"("now" timestamp without time zone)
RETURNS TABLE ("idComputers" integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_now timestamp(0) without time zone;
BEGIN
    PERFORM zk_caller_id();
    v_now := date_trunc('second', zk_require_value("SessionsReadUncontrolState"."now", 'now'));

    -- Periods of one computer follow each other, so only the last one that
    -- began by now can contain now. Its stop is refreshed every 5 s while
    -- the computer is silent: a stop up to 15 s old still counts as going.
    RETURN QUERY
        SELECT c.id
          FROM computers c
          CROSS JOIN LATERAL (SELECT u.stop
                                FROM uncontrolcomp u
                               WHERE u.idcomputers = c.id
                                 AND u.start <= v_now
                               ORDER BY u.start DESC, u.id DESC
                               LIMIT 1) l
         WHERE c.isdelete = 0
           AND l.stop >= v_now - interval '15 seconds'
         ORDER BY c.id;
END
$$;
COMMENT ON FUNCTION "SessionsReadUncontrolState"(timestamp without time zone) IS
    'Ids of the computers that are unwatched at now: their last uncontrolled period that began by now ends no more than 15 seconds before now. Lets a manager''s server show the link state. Any Zelkar login.';
GO

CREATE OR REPLACE FUNCTION "UnControlCompMarks"("lost" integer[], "silent" integer[],
                                                "now" timestamp without time zone)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_comp integer;
BEGIN
    -- one call a tick for every silent computer, so that a large club or a distant database
    -- costs the desk one round trip, not one per computer
    FOREACH v_comp IN ARRAY coalesce("UnControlCompMarks"."lost", '{}') LOOP
        PERFORM "UnControlCompStart"(v_comp, "UnControlCompMarks"."now");
    END LOOP;
    FOREACH v_comp IN ARRAY coalesce("UnControlCompMarks"."silent", '{}') LOOP
        PERFORM "UnControlCompTimer"(v_comp, "UnControlCompMarks"."now");
    END LOOP;
END
$$;
COMMENT ON FUNCTION "UnControlCompMarks"(integer[], integer[], timestamp without time zone) IS
    'UnControlCompStart for each computer in lost, then UnControlCompTimer for each in silent, at now, in one transaction: what a tick marks of the computers that do not answer. Raises what those raise.';
GO
