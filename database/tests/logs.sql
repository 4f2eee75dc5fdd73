-- The log: who may write it, and texts that come back exactly as they went
-- in, with the moment cut to the second and the caller as their writer.

\ir setup.sql

CALL chk.expect('stranger', $$SELECT "LogsInsert"(1, 'x', localtimestamp)$$, '42501');
CALL chk.expect('staff', $$SELECT "LogsInsert"(NULL, 'x', localtimestamp)$$, '22004');

DO $$
DECLARE
    v_texts text[] := chk.awkward_texts();
    v_text  text;
    v_staff text := chk.value('staff');
BEGIN
    CALL chk.act_as('staff');
    FOREACH v_text IN ARRAY v_texts LOOP
        PERFORM "LogsInsert"(0, v_text, '2004-01-05 09:07:03.75');
    END LOOP;
    RESET SESSION AUTHORIZATION;
    IF (SELECT array_agg(l.message ORDER BY l.id) FROM logs l
         WHERE l.idusers = (SELECT u.id FROM users u WHERE u.name = v_staff)
           AND l.moment = '2004-01-05 09:07:03') IS DISTINCT FROM v_texts THEN
        RAISE EXCEPTION 'FAIL: log round trip (or moment, caller) wrong';
    END IF;
    -- the moment is the desk's, the time it was written the database's
    IF EXISTS (SELECT 1 FROM logs l
                WHERE l.moment = '2004-01-05 09:07:03'
                  AND l.recorded NOT BETWEEN localtimestamp(0) - interval '1 minute' AND localtimestamp(0)) THEN
        RAISE EXCEPTION 'FAIL: a log line does not carry the database''s time beside its own';
    END IF;
END
$$;

ROLLBACK;
