-- The goods catalogue: every login reads it, only management changes it,
-- a name stands for one item, and past sales keep what they were sold at.

\ir setup.sql

CALL chk.signature('"ServicesBaseSelect"()', '', 'TABLE(id integer, name text, price numeric, version bigint)');
CALL chk.signature('"ServicesBaseUpdate"(text, text, numeric, bigint)',
                   'oldgoods text, newgoods text, newprice numeric, version bigint', 'void');
CALL chk.signature('"ServicesBaseDelete"(text, bigint)', 'goods text, version bigint', 'void');

CALL chk.expect('stranger', $$SELECT * FROM "ServicesBaseSelect"()$$, '42501');
CALL chk.expect('staff', $$SELECT * FROM "ServicesBaseSelect"()$$, '00000');
CALL chk.expect('staff', $$SELECT "ServicesBaseAdd"('Tea', 1.5)$$, '42501');
CALL chk.expect('tech', $$SELECT "ServicesBaseAdd"('Tea', 1.5)$$, '42501');
CALL chk.expect('boss', $$SELECT "ServicesBaseAdd"('Tea', 1.505)$$, '00000');
CALL chk.expect('boss', $$SELECT "ServicesBaseAdd"('Tea', 2)$$, '23505');
CALL chk.expect('boss', $$SELECT "ServicesBaseAdd"('Jack''s "best"; DROP TABLE servicesbase; --', 3)$$, '00000');
CALL chk.expect('boss', $$SELECT "ServicesBaseAdd"(' ', 1)$$, '22023');
CALL chk.expect('boss', $$SELECT "ServicesBaseAdd"('Free', -1)$$, '22023');
CALL chk.expect('boss', $$SELECT "ServicesBaseAdd"('NaN', 'NaN')$$, '22023');
CALL chk.expect('boss', $$SELECT "ServicesBaseAdd"(NULL, 1)$$, '22004');
CALL chk.expect('boss', $$SELECT "ServicesBaseAdd"('Water', 1)$$, '00000');
CALL chk.expect('boss', $$SELECT "ServicesBaseUpdate"('Tea', 'Water', 2, (SELECT version FROM "ServicesBaseSelect"() WHERE name = 'Tea'))$$, '23505');
CALL chk.expect('boss', $$SELECT "ServicesBaseUpdate"('Coffee', 'Tea', 2, 0)$$, 'P0002');
CALL chk.expect('staff', $$SELECT "ServicesBaseUpdate"('Tea', 'Tea', 9, (SELECT version FROM "ServicesBaseSelect"() WHERE name = 'Tea'))$$, '42501');
INSERT INTO servicessold (idservicesbase, name, price, count, summa, moment, operator)
SELECT s.id, s.name, s.price, 2, 2 * s.price, '2030-01-01 10:00', u.id
  FROM servicesbase s, users u WHERE s.name = 'Tea' AND u.name = chk.value('staff');
CALL chk.expect('boss', $$SELECT "ServicesBaseUpdate"('Tea', 'Green tea', 2.25, (SELECT version FROM "ServicesBaseSelect"() WHERE name = 'Tea'))$$, '00000');
CALL chk.expect('staff', $$SELECT "ServicesBaseDelete"('Water', (SELECT version FROM "ServicesBaseSelect"() WHERE name = 'Water'))$$, '42501');
CALL chk.expect('boss', $$SELECT "ServicesBaseDelete"('Water', (SELECT version FROM "ServicesBaseSelect"() WHERE name = 'Water'))$$, '00000');
CALL chk.expect('boss', $$SELECT "ServicesBaseDelete"('Water', 0)$$, 'P0002');
CALL chk.expect('boss', $$SELECT "ServicesBaseAdd"('Water', 1.2)$$, '00000');  -- the removed one's name is free
DO $$
DECLARE
    v_got text;
BEGIN
    CALL chk.act_as('tech');
    SELECT string_agg(format('%s %s', s.name, s.price), ' | ' ORDER BY s.id) INTO v_got
      FROM "ServicesBaseSelect"() s WHERE s.name IN ('Green tea', 'Water');
    RESET SESSION AUTHORIZATION;
    IF v_got IS DISTINCT FROM 'Green tea 2.2500 | Water 1.2000' THEN
        RAISE EXCEPTION 'FAIL: the catalogue reads %', v_got;
    END IF;
    IF (SELECT format('%s %s', x.name, x.price) FROM servicessold x WHERE x.moment = '2030-01-01 10:00')
       <> 'Tea 1.5100' THEN
        RAISE EXCEPTION 'FAIL: a sale no longer says what was sold at what price';
    END IF;
END
$$;

-- Names up to 100 characters, as the goods page lets them be typed.
CALL chk.expect('boss', $$SELECT "ServicesBaseAdd"(repeat('n', 100), 1)$$, '00000');
CALL chk.expect('boss', $$SELECT "ServicesBaseAdd"(repeat('m', 101), 1)$$, '22023');
CALL chk.expect('boss', $$SELECT "ServicesBaseAdd"(repeat(E'\u0436', 101), 1)$$, '22023');
CALL chk.expect('boss', $$SELECT "ServicesBaseUpdate"('Water', repeat('w', 101), 1, (SELECT version FROM "ServicesBaseSelect"() WHERE name = 'Water'))$$, '22023');

-- Selling: the desk's logins with fnSideline, never a manager; whole
-- pieces from 1 to 100 of goods that are in the catalogue.
CALL chk.signature('"ServiceToSell"(text, integer, timestamp without time zone, numeric)',
                   'goods text, count integer, now timestamp without time zone, price numeric', 'void');
CALL chk.expect('stranger', $$SELECT "ServiceToSell"('Water', 1, '2030-02-01 09:00', 1.2)$$, '42501');
CALL chk.expect('boss', $$SELECT "ServiceToSell"('Water', 1, '2030-02-01 09:00', 1.2)$$, '42501');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Water', 1, '2030-02-01 09:00', 1.2)$$, '42501', '{fnSideline}');
CALL chk.expect('tech', $$SELECT "ServiceToSell"('Water', 1, '2030-02-01 09:00', 1.2)$$, '42501', '{fnSideline}');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Water', 0, '2030-02-01 09:00', 1.2)$$, '22023');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Water', -3, '2030-02-01 09:00', 1.2)$$, '22023');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Water', 101, '2030-02-01 09:00', 1.2)$$, '22023');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Water', NULL, '2030-02-01 09:00', 1.2)$$, '22004');
CALL chk.expect('staff', $$SELECT "ServiceToSell"(NULL, 1, '2030-02-01 09:00', 1.2)$$, '22004');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Water', 1, NULL, 1.2)$$, '22004');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Coffee', 1, '2030-02-01 09:00', 1.2)$$, 'P0002');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Tea', 1, '2030-02-01 09:00', 1.2)$$, 'P0002');  -- renamed
CALL chk.expect('staff', $$SELECT "ServiceToSell"('water', 1, '2030-02-01 09:00', 1.2)$$, 'P0002');
CALL chk.expect('boss', $$SELECT "ServicesBaseAdd"('Jack''s; DROP TABLE servicessold; --', 0.5)$$, '00000');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Jack''s; DROP TABLE servicessold; --', 100, '2030-02-01 09:00:01', 0.5)$$, '00000');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Water', 3, '2030-02-01 09:00:02.900', 1.2)$$, '00000');
CALL chk.expect('tech', $$SELECT "ServiceToSell"('Green tea', 1, '2030-02-01 09:00:03', 2.25)$$, '00000');

-- Each sale keeps what was sold, at what price, by whom and when, however
-- the catalogue changes afterwards.
CALL chk.expect('boss', $$SELECT "ServicesBaseUpdate"('Water', 'Still water', 9.99, (SELECT version FROM "ServicesBaseSelect"() WHERE name = 'Water'))$$, '00000');
CALL chk.expect('boss', $$SELECT "ServicesBaseDelete"('Green tea', (SELECT version FROM "ServicesBaseSelect"() WHERE name = 'Green tea'))$$, '00000');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Green tea', 1, '2030-02-01 09:00:04', 2.25)$$, 'P0002');
DO $$
DECLARE
    v_got text;
BEGIN
    SELECT string_agg(format('%s|%s|%s|%s|%s|%s|now %s', x.name, x.price, x.count, x.summa, x.moment, u.name, s.name),
                      ' / ' ORDER BY x.moment)
      INTO v_got
      FROM servicessold x JOIN users u ON u.id = x.operator JOIN servicesbase s ON s.id = x.idservicesbase
     WHERE x.moment >= '2030-02-01';
    IF v_got IS DISTINCT FROM format('Jack''s; DROP TABLE servicessold; --|0.5000|100|50.0000|2030-02-01 09:00:01|%s|now Jack''s; DROP TABLE servicessold; -- / '
                                     'Water|1.2000|3|3.6000|2030-02-01 09:00:02|%s|now Still water / '
                                     'Green tea|2.2500|1|2.2500|2030-02-01 09:00:03|%s|now Green tea',
                                     chk.value('staff'), chk.value('staff'), chk.value('tech')) THEN
        RAISE EXCEPTION 'FAIL: the sales read %', v_got;
    END IF;
END
$$;

-- A sale happens now: the desk cannot date it away from the database's clock.
UPDATE registry SET value = '5' WHERE key = 'MomentToleranceMinutes';
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Still water', 1, localtimestamp - interval '6 minutes', 9.99)$$, 'ZK002');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Still water', 1, localtimestamp + interval '1 day', 9.99)$$, 'ZK002');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Still water', 2, localtimestamp - interval '4 minutes', 9.99)$$, '00000');

-- The customer pays the price the operator saw, or nothing is sold: a desk
-- that read the catalogue before a change is refused, not charged anew.
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Still water', 1, localtimestamp, 1.2)$$, 'ZK005');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Still water', 1, localtimestamp, 9.9901)$$, 'ZK005');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Still water', 1, localtimestamp, 'NaN')$$, '22023');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Still water', 1, localtimestamp, -9.99)$$, '22023');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Still water', 1, localtimestamp, NULL)$$, '22004');
CALL chk.expect('staff', $$SELECT "ServiceToSell"('Still water', 1, localtimestamp, 9.99000)$$, '00000');

-- The goods page writes what it showed: a change made meanwhile, at another
-- desk or in psql, refuses a change or removal read before it, and the page's
-- next try, on what it reads anew, goes in.
CALL chk.expect('boss', $$SELECT "ServicesBaseAdd"('Juice', 2)$$, '00000');
CALL chk.write_as_shown('boss', $$SELECT version FROM "ServicesBaseSelect"() WHERE name = 'Juice'$$,
                        $$UPDATE servicesbase SET price = 2.5 WHERE name = 'Juice'$$,
                        $$SELECT "ServicesBaseUpdate"('Juice', 'Orange juice', 3, <version>)$$,
                        $$SELECT format('%s %s', s.name, s.price) FROM servicesbase s WHERE s.name LIKE '%Juice%' OR s.name LIKE '%juice%'$$);
CALL chk.write_as_shown('boss', $$SELECT version FROM "ServicesBaseSelect"() WHERE name = 'Orange juice'$$,
                        $$CALL chk.expect('boss', 'SELECT "ServicesBaseUpdate"(''Orange juice'', ''Orange juice'', 4, (SELECT version FROM "ServicesBaseSelect"() WHERE name = ''Orange juice''))', '00000')$$,
                        $$SELECT "ServicesBaseDelete"('Orange juice', <version>)$$,
                        $$SELECT string_agg(format('%s %s %s', s.name, s.price, s.isdelete), ', ') FROM servicesbase s WHERE s.name = 'Orange juice'$$);

ROLLBACK;
