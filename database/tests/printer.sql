-- The print log: the desk's scan reads what is new, and the print feeder's
-- login writes jobs from the page log, each line once, and nothing else.

\ir setup.sql

CALL chk.signature('"PrinterScan"(integer)', '"idLast" integer',
                   'TABLE(id integer, ip text, printer text, ppages integer)');
CALL chk.signature('"PrintLogFeed"(text, text, text, integer, text, integer, timestamp with time zone)',
                   'host text, printer text, document text, job integer, page text, copies integer, moment timestamp with time zone',
                   'integer');

-- the rows setup.sql wrote by hand took the first ids
DO $$
BEGIN
    PERFORM setval(pg_get_serial_sequence('printlog', 'id'), 100);
END
$$;

DO $$
BEGIN
    CALL chk.let('feeder', chk.value('staff') || '_feed');
    PERFORM zk_bootstrap_printfeed(chk.value('feeder'), 'feed pw');
END
$$;
-- a club login cannot be made a feeder, nor a feeder a club login's peer
DO $$
BEGIN
    PERFORM zk_bootstrap_printfeed(chk.value('staff'), 'x');
    RAISE EXCEPTION 'FAIL: a club login became the print feeder';
EXCEPTION WHEN insufficient_privilege THEN
    NULL;
END
$$;

CALL chk.expect('stranger', $$SELECT * FROM "PrinterScan"(0)$$, '42501');
CALL chk.expect('staff', $$SELECT * FROM "PrinterScan"(0)$$, '00000');
CALL chk.expect('feeder', $$SELECT * FROM "PrinterScan"(0)$$, '42501');
CALL chk.expect('feeder', $$SELECT "LogsInsert"(0, 'x', NULL)$$, '42501');
CALL chk.expect('feeder', $$SELECT * FROM "RegistrySelect"('ClubName')$$, '42501');
CALL chk.expect('staff', $$SELECT "PrintLogFeed"('10.0.0.1', 'Laser', 'a', 7, '1', 1, now())$$, '42501');
CALL chk.expect('boss', $$SELECT "PrintLogFeed"('10.0.0.1', 'Laser', 'a', 7, '1', 1, now())$$, '42501');

-- what the feeder refuses, so that nothing lands on a wrong computer
CREATE TEMP TABLE refused (host text, printer text, job integer, page text, copies integer, state text);
INSERT INTO refused VALUES
    ('', 'Laser', 7, '1', 1, '22023'),
    ('-', 'Laser', 7, '1', 1, '22023'),
    ('10.0.0.1', 'La"ser', 7, '1', 1, '22023'),
    ('10.0.0.1', 'La''ser', 7, '1', 1, '22023'),
    ('10.0.0.1', 'Las er', 7, '1', 1, '22023'),
    ('10.0.0.1', 'Las/er', 7, '1', 1, '22023'),
    ('10.0.0.1', '', 7, '1', 1, '22023'),
    ('10.0.0.1', 'Laser', 0, '1', 1, '22023'),
    ('10.0.0.1', 'Laser', 7, 'one', 1, '22023'),
    ('10.0.0.1', 'Laser', 7, '1', -1, '22023'),
    ('10.0.0.1', 'Laser', 7, '1', 100001, '22023'),
    (NULL, 'Laser', 7, '1', 1, '22004'),
    ('10.0.0.1', 'Laser', 7, NULL, 1, '22004');
DO $$
DECLARE
    r refused;
BEGIN
    FOR r IN SELECT * FROM refused LOOP
        CALL chk.expect('feeder', format('SELECT "PrintLogFeed"(%L, %L, %L, %s, %L, %s, now())',
                                         r.host, r.printer, 'doc', r.job, r.page, r.copies), r.state);
    END LOOP;
END
$$;

-- pages one by one, the same line again, a total that covers them, and a
-- job logged only by its total
CALL chk.expect('feeder', $$SELECT "PrintLogFeed"('10.0.0.1', 'Laser', 'it''s', 7, '1', 2, '2030-01-01 10:00:00+00')$$, '00000');
CALL chk.expect('feeder', $$SELECT "PrintLogFeed"('10.0.0.1', 'Laser', 'it''s', 7, '2', 2, '2030-01-01 10:00:01+00')$$, '00000');
CALL chk.expect('feeder', $$SELECT "PrintLogFeed"('10.0.0.1', 'Laser', 'it''s', 7, '2', 2, '2030-01-01 10:00:01+00')$$, '00000');
CALL chk.expect('feeder', $$SELECT "PrintLogFeed"('10.0.0.1', 'Laser', 'it''s', 7, 'total', 5, '2030-01-01 10:00:02+00')$$, '00000');
CALL chk.expect('feeder', $$SELECT "PrintLogFeed"('\\pc2', 'Laser', 'b', 8, 'total', 3, '2030-01-01 10:05:00+00')$$, '00000');
CALL chk.expect('feeder', $$SELECT "PrintLogFeed"('\\pc2', 'Laser', 'b', 8, 'total', 3, '2030-01-01 10:05:00+00')$$, '00000');
CALL chk.expect('feeder', $$SELECT "PrintLogFeed"('10.0.0.2', 'Ink', 'c', 9, 'total', 0, '2030-01-01 10:06:00+00')$$, '00000');
DO $$
DECLARE
    v_got text;
    v_all integer;
BEGIN
    CALL chk.act_as('staff');
    SELECT string_agg(format('%s %s %s', s.ip, s.printer, s.ppages), ' | ' ORDER BY s.id) INTO v_got
      FROM "PrinterScan"(3) s;
    SELECT count(*) INTO v_all FROM "PrinterScan"(NULL);
    RESET SESSION AUTHORIZATION;
    IF v_got IS DISTINCT FROM '10.0.0.1 Laser 2 | 10.0.0.1 Laser 2 | 10.0.0.1 Laser 1 | \\pc2 Laser 3' THEN
        RAISE EXCEPTION 'FAIL: the feeder''s jobs read %', v_got;
    END IF;
    IF v_all <> 7 THEN
        RAISE EXCEPTION 'FAIL: a scan from the start does not read every job';
    END IF;
END
$$;

-- The desk moves PrinterScanId forward only, and not past the jobs there are.
CALL chk.expect('staff', $$SELECT "RegistryInsert"('PrinterScanId', '102')$$, '00000');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('PrinterScanId', '101')$$, '42501');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('PrinterScanId', '999')$$, '42501');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('printers\active', '1')$$, '42501');
CALL chk.expect('boss', $$SELECT "RegistryInsert"('printers\active', '1')$$, '00000');
DO $$
BEGIN
    IF (SELECT count(*) FROM registrydefaults d WHERE d.key IN ('printers\active', 'PrinterScanId')) <> 2 THEN
        RAISE EXCEPTION 'FAIL: the printer keys have no defaults';
    END IF;
END
$$;

ROLLBACK;
