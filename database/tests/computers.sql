-- The computers page: who may read and change the list, what is refused,
-- and the rows the server reads.

\ir setup.sql

CALL chk.signature('"ComputersSelect"()', '',
                   'TABLE(id integer, number integer, ipaddress text, vip integer, signed integer, version bigint)');
CALL chk.signature('"ComputersAdd"(integer, text, integer, integer)', 'number integer, ipaddress text, vip integer, signed integer', 'void');
CALL chk.signature('"ComputersUpdate"(integer, integer, text, integer, integer, bigint)',
                   '"idComp" integer, number integer, ipaddress text, vip integer, signed integer, version bigint', 'void');
CALL chk.signature('"ComputersDelete"(integer, bigint)', '"idComp" integer, version bigint', 'void');

CALL chk.expect('stranger', $$SELECT * FROM "ComputersSelect"()$$, '42501');
CALL chk.expect('staff', $$SELECT * FROM "ComputersSelect"()$$, '00000');
CALL chk.expect('boss', $$SELECT * FROM "ComputersSelect"()$$, '00000');
CALL chk.expect('staff', $$SELECT "ComputersAdd"(21, '10.0.2.21', 0, 0)$$, '42501');
CALL chk.expect('tech', $$SELECT "ComputersAdd"(21, '10.0.2.21', 0, 0)$$, '42501');
CALL chk.expect('stranger', $$SELECT "ComputersAdd"(21, '10.0.2.21', 0, 0)$$, '42501');
CALL chk.expect('boss', $$SELECT "ComputersAdd"(21, '10.0.2.21', 0, 1)$$, '00000');
CALL chk.expect('boss', $$SELECT "ComputersAdd"(21, '10.0.2.99', 1, 0)$$, '23505');
CALL chk.expect('boss', $$SELECT "ComputersAdd"(17, '10.0.2.17', 1, 0)$$, '00000');  -- 17 was removed
CALL chk.expect('boss', $$SELECT "ComputersAdd"(22, '  ', 0, 0)$$, '22023');
CALL chk.expect('boss', $$SELECT "ComputersAdd"(22, 'club-pc-22', 0, 0)$$, '22023');
CALL chk.expect('boss', $$SELECT "ComputersAdd"(22, '10.0.2.022', 0, 0)$$, '22023');
CALL chk.expect('boss', $$SELECT "ComputersAdd"(22, '10.0.2.0/24', 0, 0)$$, '22023');
CALL chk.expect('boss', $$SELECT "ComputersAdd"(22, '''; DROP TABLE computers; --', 0, 0)$$, '22023');
CALL chk.expect('boss', $$SELECT "ComputersAdd"(22, '10.0.2.21', 0, 0)$$, '23505');  -- 21 has it
CALL chk.expect('boss', $$SELECT "ComputersAdd"(23, 'fd00::23', 0, 0)$$, '00000');
CALL chk.expect('boss', $$SELECT "ComputersAdd"(22, '10.0.2.22', 2, 0)$$, '22023');
CALL chk.expect('boss', $$SELECT "ComputersAdd"(NULL, '10.0.2.22', 0, 0)$$, '22004');
CALL chk.expect('boss', $$SELECT "ComputersAdd"(22, NULL, 0, 0)$$, '22004');
CALL chk.expect('boss', $$SELECT "ComputersAdd"(22, '10.0.2.22', 0, 2)$$, '22023');
CALL chk.expect('boss', $$SELECT "ComputersAdd"(22, '10.0.2.22', 0, NULL)$$, '22023');
CALL chk.expect('boss', $$SELECT "ComputersUpdate"(918, 11, '10.0.1.18', 0, 0, (SELECT version FROM "ComputersSelect"() WHERE id = 918))$$, '23505');
CALL chk.expect('boss', $$SELECT "ComputersUpdate"(918, 18, '10.0.1.180', 1, 0, (SELECT version FROM "ComputersSelect"() WHERE id = 918))$$, '00000');  -- keeps its number
CALL chk.expect('boss', $$SELECT "ComputersUpdate"(911, 11, '10.0.1.11', 0, 1, (SELECT version FROM "ComputersSelect"() WHERE id = 911))$$, '00000');
CALL chk.expect('boss', $$SELECT "ComputersUpdate"(911, 11, '10.0.1.11', 0, -1, (SELECT version FROM "ComputersSelect"() WHERE id = 911))$$, '22023');
CALL chk.expect('boss', $$SELECT "ComputersUpdate"(917, 19, '10.0.1.17', 0, 0, 0)$$, 'P0002');   -- removed
CALL chk.expect('boss', $$SELECT "ComputersUpdate"(999999, 19, '10.0.1.19', 0, 0, 0)$$, 'P0002');
CALL chk.expect('boss', $$SELECT "ComputersUpdate"(918, 18, '', 0, 0, (SELECT version FROM "ComputersSelect"() WHERE id = 918))$$, '22023');
CALL chk.expect('boss', $$SELECT "ComputersUpdate"(918, 18, '10.0.1.11', 0, 0, (SELECT version FROM "ComputersSelect"() WHERE id = 918))$$, '23505');  -- 11 has it
CALL chk.expect('staff', $$SELECT "ComputersUpdate"(918, 18, '10.0.1.18', 0, 0, (SELECT version FROM "ComputersSelect"() WHERE id = 918))$$, '42501');
CALL chk.expect('staff', $$SELECT "ComputersDelete"(918, (SELECT version FROM "ComputersSelect"() WHERE id = 918))$$, '42501');
CALL chk.expect('boss', $$SELECT "ComputersDelete"(901, (SELECT version FROM "ComputersSelect"() WHERE id = 901))$$, '55006');  -- a session runs on it
CALL chk.expect('boss', $$SELECT "ComputersDelete"(918, (SELECT version FROM "ComputersSelect"() WHERE id = 918))$$, '00000');
CALL chk.expect('boss', $$SELECT "ComputersDelete"(918, 0)$$, 'P0002');
CALL chk.expect('boss', $$SELECT "ComputersAdd"(18, '10.0.1.18', 0, 0)$$, '00000');  -- the number is free again

-- The list in number order without the removed computers; a removed
-- computer keeps its row as it was.
DO $$
DECLARE
    v_got text;
BEGIN
    CALL chk.act_as('staff');
    SELECT string_agg(format('%s %s %s%s', l.number, l.ipaddress, l.vip,
                             CASE l.signed WHEN 1 THEN ' signed' ELSE '' END), ', ' ORDER BY l.n) INTO v_got
      FROM "ComputersSelect"() WITH ORDINALITY AS l (id, number, ipaddress, vip, signed, version, n);
    RESET SESSION AUTHORIZATION;
    IF v_got IS DISTINCT FROM '1 10.0.0.1 0, 2 10.0.0.2 0, 11 10.0.1.11 0 signed, 12 10.0.1.12 0, 13 10.0.1.13 0, '
                              '14 10.0.1.14 0, 15 10.0.1.15 0, 16 10.0.1.16 0, 17 10.0.2.17 1, 18 10.0.1.18 0, 21 10.0.2.21 0 signed, '
                              '23 fd00::23 0' THEN
        RAISE EXCEPTION 'FAIL: ComputersSelect gave %', v_got;
    END IF;
    IF (SELECT ROW(k.ipaddress, k.isvip, k.isdelete)::text FROM computers k WHERE k.id = 918)
       <> ROW('10.0.1.180', 1, 1)::text THEN
        RAISE EXCEPTION 'FAIL: a removed computer must keep its row as it was';
    END IF;
END
$$;

-- The computers page writes what it showed: a change made meanwhile, at
-- another desk or in psql, refuses a change or removal read before it, and
-- the page's next try, on what it reads anew, goes in.
CALL chk.write_as_shown('boss', $$SELECT version FROM "ComputersSelect"() WHERE id = 912$$,
                        $$UPDATE computers SET isvip = 1 WHERE id = 912$$,
                        $$SELECT "ComputersUpdate"(912, 12, '10.0.1.120', 0, 1, <version>)$$,
                        $$SELECT row(c.*)::text FROM computers c WHERE c.id = 912$$);
CALL chk.write_as_shown('boss', $$SELECT version FROM "ComputersSelect"() WHERE id = 912$$,
                        $$CALL chk.expect('boss', 'SELECT "ComputersUpdate"(912, 12, ''10.0.1.12'', 0, 0, (SELECT version FROM "ComputersSelect"() WHERE id = 912))', '00000')$$,
                        $$SELECT "ComputersDelete"(912, <version>)$$,
                        $$SELECT row(c.*)::text FROM computers c WHERE c.id = 912$$);

ROLLBACK;
