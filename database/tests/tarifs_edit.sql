-- Editing tariffs and their variants: only management, every value
-- checked, the list order kept, a tariff in use never removed.

\ir setup.sql

CALL chk.signature('"TarifsAdd"(text, integer, integer, integer, numeric)',
                   'name text, internet integer, calctraffic integer, roundtime integer, roundmoney numeric', 'void');
CALL chk.signature('"TarifsUpdate"(integer, text, integer, integer, integer, numeric, bigint)',
                   '"idTarif" integer, name text, internet integer, calctraffic integer, roundtime integer, roundmoney numeric, version bigint',
                   'void');
CALL chk.signature('"TarifsDelete"(integer, bigint)', '"idTarif" integer, version bigint', 'void');
CALL chk.signature('"TarifsMoveUp"(integer, bigint)', '"idTarif" integer, version bigint', 'void');
CALL chk.signature('"TarifsVariantsUpdate"(integer, text, timestamp, timestamp, numeric, text, integer, text, bigint)',
                   '"idVariants" integer, name text, start timestamp without time zone, stop timestamp without time zone, cost numeric, daysofweek text, ispacket integer, condition text, version bigint',
                   'void');
CALL chk.signature('"TarifsVariantsDelete"(integer, bigint)', '"idVariants" integer, version bigint', 'void');
CALL chk.signature('"TarifsVariantsAdd"(integer, text, timestamp, timestamp, numeric, text, integer, text)',
                   '"idTarifs" integer, name text, start timestamp without time zone, stop timestamp without time zone, cost numeric, daysofweek text, ispacket integer, condition text',
                   'void');

-- Tariffs: who may, and what is refused.
CALL chk.expect('staff', $$SELECT "TarifsAdd"('Evening', 0, 0, 60, 1)$$, '42501');
CALL chk.expect('tech', $$SELECT "TarifsAdd"('Evening', 0, 0, 60, 1)$$, '42501');
CALL chk.expect('boss', $$SELECT "TarifsAdd"('Evening', 1, 0, 60, 0.5)$$, '00000');
CALL chk.expect('boss', $$SELECT "TarifsAdd"('Evening', 0, 0, 60, 1)$$, '23505');
CALL chk.expect('boss', $$SELECT "TarifsAdd"('evening', 0, 0, 60, 1)$$, '00000');  -- case counts
CALL chk.expect('boss', $$SELECT "TarifsAdd"('Old', 0, 0, 60, 1)$$, '00000');  -- the removed one's name is free
CALL chk.expect('boss', $$SELECT "TarifsAdd"('  ', 0, 0, 60, 1)$$, '22023');
CALL chk.expect('boss', $$SELECT "TarifsAdd"('Zero time', 0, 0, 0, 1)$$, '22023');
CALL chk.expect('boss', $$SELECT "TarifsAdd"('Zero money', 0, 0, 60, 0)$$, '22023');
CALL chk.expect('boss', $$SELECT "TarifsAdd"('Tiny money', 0, 0, 60, 0.00001)$$, '22023');
CALL chk.expect('boss', $$SELECT "TarifsAdd"('NaN money', 0, 0, 60, 'NaN')$$, '22023');
CALL chk.expect('boss', $$SELECT "TarifsAdd"('Bad flag', 2, 0, 60, 1)$$, '22023');
CALL chk.expect('boss', $$SELECT "TarifsAdd"(NULL, 0, 0, 60, 1)$$, '22004');
CALL chk.expect('boss', $$SELECT "TarifsAdd"('It''s "ours"; DROP TABLE tarifs; --', 0, 0, 60, 1)$$, '00000');
CALL chk.expect('boss', $$SELECT "TarifsUpdate"(902, 'Day', 0, 1, 300, 0.5, (SELECT version FROM "TarifsSelect"() WHERE id = 902))$$, '23505');
CALL chk.expect('boss', $$SELECT "TarifsUpdate"(902, 'Night', 1, 1, 600, 0.25, (SELECT version FROM "TarifsSelect"() WHERE id = 902))$$, '00000');  -- keeps its name
CALL chk.expect('boss', $$SELECT "TarifsUpdate"(903, 'Old', 0, 0, 60, 1, 0)$$, 'P0002');  -- removed
CALL chk.expect('boss', $$SELECT "TarifsUpdate"(0, 'Repair', 0, 0, 60, 1, 0)$$, 'P0002');
CALL chk.expect('staff', $$SELECT "TarifsUpdate"(902, 'Night', 1, 1, 600, 0.25, (SELECT version FROM "TarifsSelect"() WHERE id = 902))$$, '42501');
CALL chk.expect('boss', $$SELECT "TarifsDelete"(0, 0)$$, 'P0002');

-- The list order: each move swaps with the tariff above; the first stays.
-- A move changes the rows it moves, so the versions of the others stay.
DO $$
DECLARE
    v_even integer := (SELECT t.id FROM tarifs t WHERE t.name = 'Evening');
BEGIN
    CALL chk.let('evening', v_even::text);
END
$$;
CALL chk.expect('boss', $$SELECT "TarifsMoveUp"(<evening>, (SELECT version FROM "TarifsSelect"() WHERE id = <evening>))$$, '00000');
DO $$
DECLARE
    v_got    text;
    v_before text;
    v_after  text;
BEGIN
    CALL chk.act_as('boss');
    SELECT string_agg(format('%s %s', s.id, s.version), ' ' ORDER BY s.id) INTO v_before
      FROM "TarifsSelect"() s WHERE s.name NOT IN ('Evening', 'Day', 'Night');
    PERFORM "TarifsMoveUp"(s.id, s.version) FROM "TarifsSelect"() s WHERE s.name = 'Evening';
    PERFORM "TarifsMoveUp"(s.id, s.version) FROM "TarifsSelect"() s WHERE s.id = 902;
    SELECT string_agg(format('%s %s', s.id, s.version), ' ' ORDER BY s.id) INTO v_after
      FROM "TarifsSelect"() s WHERE s.name NOT IN ('Evening', 'Day', 'Night');
    SELECT string_agg(s.name, ', ' ORDER BY s.n) INTO v_got
      FROM "TarifsSelect"() WITH ORDINALITY AS s (id, name, i, c, rt, rm, version, n);
    RESET SESSION AUTHORIZATION;
    IF v_got IS DISTINCT FROM 'Night, Evening, Day, evening, Old, It''s "ours"; DROP TABLE tarifs; --' THEN
        RAISE EXCEPTION 'FAIL: the list after the moves is %', v_got;
    END IF;
    IF v_after IS DISTINCT FROM v_before THEN
        RAISE EXCEPTION 'FAIL: moves changed the versions of tariffs they did not move: % before, % after', v_before, v_after;
    END IF;
END
$$;
CALL chk.expect('staff', $$SELECT "TarifsMoveUp"(901, (SELECT version FROM "TarifsSelect"() WHERE id = 901))$$, '42501');

-- Variants.
CALL chk.expect('boss', $$SELECT "TarifsVariantsAdd"(902, 'Late', '2000-01-01 22:30:45', '2000-01-01 02:00', 25.5, '67', 0, '>=/90')$$, '00000');
CALL chk.expect('boss', $$SELECT "TarifsVariantsAdd"(902, 'Late', '2000-01-01 22:00', '2000-01-01 02:00', 25, '67', 0, '')$$, '23505');
CALL chk.expect('boss', $$SELECT "TarifsVariantsAdd"(901, 'Late', '2000-01-01 22:00', '2000-01-01 02:00', 25, '67', 0, '')$$, '00000');
CALL chk.expect('boss', $$SELECT "TarifsVariantsAdd"(902, 'x', '2000-01-01 22:00', '2000-01-01 02:00', -1, '67', 0, '')$$, '22023');
CALL chk.expect('boss', $$SELECT "TarifsVariantsAdd"(902, 'x', '2000-01-01 22:00', '2000-01-01 02:00', 1, '68', 0, '')$$, '22023');
CALL chk.expect('boss', $$SELECT "TarifsVariantsAdd"(902, 'x', '2000-01-01 22:00', '2000-01-01 02:00', 1, '677', 0, '')$$, '22023');
CALL chk.expect('boss', $$SELECT "TarifsVariantsAdd"(902, 'x', '2000-01-01 22:00', '2000-01-01 02:00', 1, '67', 0, '>/60')$$, '22023');
CALL chk.expect('boss', $$SELECT "TarifsVariantsAdd"(902, 'x', '2000-01-01 22:00', '2000-01-01 02:00', 1, '67', 0, '>=/0')$$, '22023');
CALL chk.expect('boss', $$SELECT "TarifsVariantsAdd"(902, 'x', '2000-01-01 22:00', '2000-01-01 02:00', 1, '67', 0, '>=/1440')$$, '22023');
CALL chk.expect('boss', $$SELECT "TarifsVariantsAdd"(902, 'x', '2000-01-01 22:00', '2000-01-01 02:00', 1, '67', 3, '')$$, '22023');
CALL chk.expect('boss', $$SELECT "TarifsVariantsAdd"(903, 'x', '2000-01-01 22:00', '2000-01-01 02:00', 1, '67', 0, '')$$, 'P0002');
CALL chk.expect('boss', $$SELECT "TarifsVariantsAdd"(0, 'x', '2000-01-01 22:00', '2000-01-01 02:00', 1, '67', 0, '')$$, 'P0002');
CALL chk.expect('staff', $$SELECT "TarifsVariantsAdd"(902, 'y', '2000-01-01 22:00', '2000-01-01 02:00', 1, '67', 0, '')$$, '42501');
CALL chk.expect('boss', $$SELECT "TarifsVariantsUpdate"(904, 'Late', '2000-01-01 00:00', '2000-01-01 00:00', 20, '1234567', 0, '', (SELECT version FROM "TarifsVariantsSelect"(902) WHERE id = 904))$$, '23505');
CALL chk.expect('boss', $$SELECT "TarifsVariantsUpdate"(904, 'All day', '2000-01-01 00:00', '2000-01-01 00:00', 22, '1234567', 0, '=/45', (SELECT version FROM "TarifsVariantsSelect"(902) WHERE id = 904))$$, '00000');
CALL chk.expect('boss', $$SELECT "TarifsVariantsUpdate"(999999, 'x', '2000-01-01 00:00', '2000-01-01 00:00', 1, '1', 0, '', 0)$$, 'P0002');
CALL chk.expect('tech', $$SELECT "TarifsVariantsDelete"(904, (SELECT version FROM "TarifsVariantsSelect"(902) WHERE id = 904))$$, '42501');
DO $$
DECLARE
    v_got text;
BEGIN
    SELECT string_agg(format('%s %s %s %s %s %s', v.name, v.start, v.stop, v.cost, v.daysofweek, v.condition), ' | ' ORDER BY v.name)
      INTO v_got FROM tarifsvariants v WHERE v.idtarifs = 902;
    IF v_got IS DISTINCT FROM 'All day 00:00:00 00:00:00 22.0000 1234567 =/45 | Any time 00:00:00 00:00:00 0.0100 1234567  | '
                              'Late 22:30:00 02:00:00 25.5000 67 >=/90' THEN
        RAISE EXCEPTION 'FAIL: the variants of 902 are %', v_got;
    END IF;
END
$$;
CALL chk.expect('boss', $$SELECT "TarifsVariantsDelete"(904, (SELECT version FROM "TarifsVariantsSelect"(902) WHERE id = 904))$$, '00000');
CALL chk.expect('boss', $$SELECT "TarifsVariantsDelete"(904, 0)$$, 'P0002');

-- A tariff in use by a running session stays; one no longer used goes.
INSERT INTO sessions (id, idcomputers, idtarifs, start, stop, payed, operator, stopped)
SELECT 951, 911, 902, '2030-01-02 10:00', '2030-01-02 11:00', 10, u.id, 0 FROM users u WHERE u.name = chk.value('staff');
CALL chk.expect('boss', $$SELECT "TarifsDelete"(902, (SELECT version FROM "TarifsSelect"() WHERE id = 902))$$, '55006');
UPDATE sessions SET stopped = 1 WHERE id = 951;
CALL chk.expect('staff', $$SELECT "TarifsDelete"(902, (SELECT version FROM "TarifsSelect"() WHERE id = 902))$$, '42501');
CALL chk.expect('boss', $$SELECT "TarifsDelete"(902, (SELECT version FROM "TarifsSelect"() WHERE id = 902))$$, '00000');
CALL chk.expect('boss', $$SELECT "TarifsDelete"(902, 0)$$, 'P0002');
DO $$
DECLARE
    v_late integer := (SELECT v.id FROM tarifsvariants v WHERE v.idtarifs = 902 AND v.name = 'Late');
BEGIN
    CALL chk.let('late', v_late::text);
END
$$;
CALL chk.expect('boss', $$SELECT "TarifsVariantsDelete"(<late>, 0)$$, 'P0002');  -- its tariff is removed

-- The tariff page writes what it showed: a change made meanwhile, at another
-- desk or in psql, refuses each change of the tariff or the variant read
-- before it, and the page's next try, on what it reads anew, goes in.
CALL chk.write_as_shown('boss', $$SELECT version FROM "TarifsSelect"() WHERE id = 901$$,
                        $$UPDATE tarifs SET roundmoney = 2 WHERE id = 901$$,
                        $$SELECT "TarifsUpdate"(901, 'Day', 0, 0, 120, 5, <version>)$$,
                        $$SELECT row(t.*)::text FROM tarifs t WHERE t.id = 901$$);
CALL chk.write_as_shown('boss', $$SELECT version FROM "TarifsSelect"() WHERE id = 901$$,
                        $$CALL chk.expect('boss', 'SELECT "TarifsUpdate"(901, ''Day'', 1, 0, 60, 1, (SELECT version FROM "TarifsSelect"() WHERE id = 901))', '00000')$$,
                        $$SELECT "TarifsMoveUp"(901, <version>)$$,
                        $$SELECT string_agg(format('%s %s', t.id, t.sortorder), ' ' ORDER BY t.id) FROM tarifs t$$);
CALL chk.write_as_shown('boss', $$SELECT version FROM "TarifsVariantsSelect"(901) WHERE id = 901$$,
                        $$UPDATE tarifsvariants SET cost = 31 WHERE id = 901$$,
                        $$SELECT "TarifsVariantsUpdate"(901, 'Morning', '2000-01-01 09:00', '2000-01-01 13:00', 35, '12345', 0, '', <version>)$$,
                        $$SELECT row(v.*)::text FROM tarifsvariants v WHERE v.id = 901$$);
CALL chk.write_as_shown('boss', $$SELECT version FROM "TarifsVariantsSelect"(901) WHERE id = 901$$,
                        $$UPDATE tarifsvariants SET daysofweek = '1234' WHERE id = 901$$,
                        $$SELECT "TarifsVariantsDelete"(901, <version>)$$,
                        $$SELECT count(*)::text FROM tarifsvariants v WHERE v.id = 901$$);
CALL chk.write_as_shown('boss', $$SELECT version FROM "TarifsSelect"() WHERE id = 901$$,
                        $$UPDATE tarifs SET name = 'Day time' WHERE id = 901$$,
                        $$SELECT "TarifsDelete"(901, <version>)$$,
                        $$SELECT row(t.*)::text FROM tarifs t WHERE t.id = 901$$);

ROLLBACK;
