-- Tariffs as the server loads them: list order, no repair tariff, no
-- removed tariff; variants in row order with times of day.

\ir setup.sql

CALL chk.signature('"TarifsSelect"()', '',
                   'TABLE(id integer, name text, internet integer, calctraffic integer, roundtime integer, roundmoney numeric, version bigint)');
CALL chk.signature('"TarifsVariantsSelect"(integer)', '"idTarifs" integer',
                   'TABLE(id integer, name text, start time without time zone, stop time without time zone, cost numeric, ispacket integer, daysofweek text, condition text, version bigint)');

CALL chk.expect('stranger', $$SELECT * FROM "TarifsSelect"()$$, '42501');
CALL chk.expect('stranger', $$SELECT * FROM "TarifsVariantsSelect"(901)$$, '42501');
CALL chk.expect('staff', $$SELECT * FROM "TarifsVariantsSelect"(NULL)$$, '22004');
CALL chk.expect('boss', $$SELECT * FROM "TarifsSelect"()$$, '00000');

DO $$
DECLARE
    c     record;
    v_got text;
BEGIN
    CALL chk.act_as('tech');
    FOR c IN
        SELECT * FROM (VALUES
            ('tariffs', '902 Night 0 1 300 0.5000 | 901 Day 1 0 60 1.0000'),
            ('901',     '901 Morning 10:00:00 13:00:00 30.0000 0 12345  | '
                        '902 Evening 18:00:00 00:00:00 60.0000 0 1234567 >=/60 | '
                        '903 Packet 22:00:00 06:00:00 100.0000 1 67  | '
                        '905 Any time 00:00:00 00:00:00 0.0100 0 1234567 '),
            ('902',     '904 All day 00:00:00 00:00:00 20.0000 0 1234567  | '
                        '906 Any time 00:00:00 00:00:00 0.0100 0 1234567 '),
            ('0',       NULL),
            ('999999',  NULL)
        ) AS t (what, expected)
    LOOP
        IF c.what = 'tariffs' THEN
            SELECT string_agg(format('%s %s %s %s %s %s', l.id, l.name, l.internet, l.calctraffic, l.roundtime,
                                     l.roundmoney), ' | ' ORDER BY l.n) INTO v_got
              FROM "TarifsSelect"() WITH ORDINALITY AS l (id, name, internet, calctraffic, roundtime, roundmoney, version, n);
        ELSE
            SELECT string_agg(format('%s %s %s %s %s %s %s %s', l.id, l.name, l.start, l.stop, l.cost, l.ispacket,
                                     l.daysofweek, l.condition), ' | ' ORDER BY l.n) INTO v_got
              FROM "TarifsVariantsSelect"(c.what::integer) WITH ORDINALITY
                   AS l (id, name, start, stop, cost, ispacket, daysofweek, condition, version, n);
        END IF;
        IF v_got IS DISTINCT FROM c.expected THEN
            RESET SESSION AUTHORIZATION;
            RAISE EXCEPTION 'FAIL: tariffs %: got %, expected %', c.what, v_got, c.expected;
        END IF;
    END LOOP;
    RESET SESSION AUTHORIZATION;
END
$$;

ROLLBACK;
