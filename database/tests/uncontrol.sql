-- Uncontrolled time, as the desk's server reports it and a manager reads it.

\ir setup.sql

CALL chk.expect('stranger', $$SELECT * FROM "SessionsReadUncontrolState"(localtimestamp)$$, '42501');
CALL chk.expect('boss', $$SELECT "UnControlClubTimer"(localtimestamp)$$, '42501');
CALL chk.expect('boss', $$SELECT "UnControlClubStart"(localtimestamp)$$, '42501');
CALL chk.expect('boss', $$SELECT "UnControlCompStart"(901, localtimestamp)$$, '42501');
CALL chk.expect('boss', $$SELECT "UnControlCompTimer"(901, localtimestamp)$$, '42501');
CALL chk.expect('boss', $$SELECT "UnControlCompMarks"('{901}', '{}', localtimestamp)$$, '42501');
CALL chk.expect('staff', $$SELECT "UnControlCompMarks"('{}', '{999999}', localtimestamp)$$, 'P0002');
CALL chk.expect('staff', $$SELECT "UnControlCompMarks"(NULL, NULL, localtimestamp)$$, '00000');
CALL chk.expect('boss', $$SELECT * FROM "SessionsReadUncontrolState"(localtimestamp)$$, '00000');
CALL chk.expect('staff', $$SELECT "UnControlCompStart"(999999, localtimestamp)$$, 'P0002');

DO $$
DECLARE
    v_ids integer[];
    c     record;
BEGIN
    CALL chk.act_as('staff');
    PERFORM "UnControlClubStart"('2020-01-01 09:00:00');  -- first mark: no period
    PERFORM "UnControlClubTimer"('2020-01-01 09:00:05');
    PERFORM "UnControlClubTimer"('2020-01-01 09:00:10');
    PERFORM "UnControlClubStart"('2020-01-01 09:30:00');  -- unwatched 09:00:10-09:30
    PERFORM "UnControlCompTimer"(902, '2020-01-01 09:31:00');  -- no period yet: nothing
    PERFORM "UnControlCompStart"(901, '2020-01-01 10:00:00');
    PERFORM "UnControlCompTimer"(901, '2020-01-01 10:00:05');
    PERFORM "UnControlCompTimer"(901, '2020-01-01 10:00:10.9');
    PERFORM "UnControlCompTimer"(901, '2020-01-01 10:00:02');  -- late mark: stop stays
    -- a tick's marks in one call: 902 stops answering as 901 stays silent
    PERFORM "UnControlCompMarks"('{902}', '{901}', '2020-01-01 10:00:00');
    PERFORM "UnControlCompMarks"('{902}', '{}', '2020-01-01 11:00:00');
    RESET SESSION AUTHORIZATION;

    IF (SELECT array_agg(ROW(start, stop)::text) FROM uncontrolclub) IS DISTINCT FROM
       ARRAY[ROW('2020-01-01 09:00:10'::timestamp, '2020-01-01 09:30:00'::timestamp)::text] THEN
        RAISE EXCEPTION 'FAIL: club periods %', (SELECT array_agg(ROW(start, stop)::text) FROM uncontrolclub);
    END IF;
    IF (SELECT count(*) FROM uncontrolcomp WHERE idcomputers = 902) <> 2
       OR (SELECT stop FROM uncontrolcomp WHERE idcomputers = 901) <> '2020-01-01 10:00:10' THEN
        RAISE EXCEPTION 'FAIL: computer periods';
    END IF;

    CALL chk.act_as('boss');
    FOR c IN
        SELECT * FROM (VALUES
            ('2020-01-01 09:59:59'::timestamp, '{}'::integer[]),
            ('2020-01-01 10:00:00', '{901,902}'),
            ('2020-01-01 10:00:15', '{901,902}'),   -- 902 stopped at 10:00:00
            ('2020-01-01 10:00:16', '{901}'),
            ('2020-01-01 10:00:25', '{901}'),       -- 901 stopped at 10:00:10
            ('2020-01-01 10:00:26', '{}'),
            ('2020-01-01 11:00:10', '{902}')
        ) AS t (at, expected)
    LOOP
        SELECT coalesce(array_agg(s."idComputers" ORDER BY s."idComputers"), '{}')
          INTO v_ids FROM "SessionsReadUncontrolState"(c.at) s;
        IF v_ids <> c.expected THEN
            RAISE EXCEPTION 'FAIL: SessionsReadUncontrolState(%) gave %, expected %', c.at, v_ids, c.expected;
        END IF;
    END LOOP;
    RESET SESSION AUTHORIZATION;
END
$$;

ROLLBACK;
