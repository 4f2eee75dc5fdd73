-- The goods catalogue: every login reads it, only management changes it,
-- a name stands for one item, and past sales keep what they were sold at.

\ir setup.sql

CALL chk.signature('"ServicesBaseSelect"()', '', 'TABLE(id integer, name text, price numeric)');
CALL chk.signature('"ServicesBaseUpdate"(text, text, numeric)', 'oldgoods text, newgoods text, newprice numeric', 'void');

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
CALL chk.expect('boss', $$SELECT "ServicesBaseUpdate"('Tea', 'Water', 2)$$, '23505');
CALL chk.expect('boss', $$SELECT "ServicesBaseUpdate"('Coffee', 'Tea', 2)$$, 'P0002');
CALL chk.expect('staff', $$SELECT "ServicesBaseUpdate"('Tea', 'Tea', 9)$$, '42501');
INSERT INTO servicessold (idservicesbase, name, price, count, summa, moment, operator)
SELECT s.id, s.name, s.price, 2, 2 * s.price, '2030-01-01 10:00', u.id
  FROM servicesbase s, users u WHERE s.name = 'Tea' AND u.name = chk.value('staff');
CALL chk.expect('boss', $$SELECT "ServicesBaseUpdate"('Tea', 'Green tea', 2.25)$$, '00000');
CALL chk.expect('staff', $$SELECT "ServicesBaseDelete"('Water')$$, '42501');
CALL chk.expect('boss', $$SELECT "ServicesBaseDelete"('Water')$$, '00000');
CALL chk.expect('boss', $$SELECT "ServicesBaseDelete"('Water')$$, 'P0002');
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

ROLLBACK;
