-- The print log: the desk's scan reads what is new, and the print feeder's
-- login writes jobs from the page log, each line once, and nothing else.

\ir setup.sql

CALL chk.signature('"PrinterCharge"()', '',
                   'TABLE(id integer, ip text, printer text, ppages integer, "idComp" integer, "idSessions" integer)');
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

CALL chk.expect('stranger', $$SELECT * FROM "PrinterCharge"()$$, '42501');
CALL chk.expect('boss', $$SELECT * FROM "PrinterCharge"()$$, '42501');
CALL chk.expect('feeder', $$SELECT * FROM "PrinterCharge"()$$, '42501');
CALL chk.expect('feeder', $$SELECT * FROM "RegistrySelectAll"()$$, '42501');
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
-- Computer 1 has a session running now. Jobs are charged to it by its
-- address alone: \\pc2 names no computer, and computer 2's session is over.
UPDATE sessions SET start = localtimestamp(0) - interval '10 minutes', stop = localtimestamp(0) + interval '50 minutes'
 WHERE id = 901;
UPDATE sessionsadd SET start = localtimestamp(0) - interval '10 minutes', moment = localtimestamp(0) - interval '10 minutes',
                       stop = localtimestamp(0) + interval '50 minutes'
 WHERE idsessions = 901;

-- A failure halfway through charges nothing and leaves the pointer where it was.
CREATE FUNCTION pg_temp.refuse_job() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.printjob = 104 THEN
        RAISE EXCEPTION 'disk full' USING ERRCODE = '53100';
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER refuse_job BEFORE INSERT ON sessionsusage FOR EACH ROW EXECUTE FUNCTION pg_temp.refuse_job();
CALL chk.expect('staff', $$SELECT * FROM "PrinterCharge"()$$, '53100');
DO $$
BEGIN
    IF (SELECT value FROM registry WHERE key = 'PrinterScanId') <> '2'
       OR (SELECT printed FROM sessions WHERE id = 901) <> 0 OR EXISTS (SELECT 1 FROM sessionsusage) THEN
        RAISE EXCEPTION 'FAIL: a failed charge left part of its work behind';
    END IF;
END
$$;
DROP TRIGGER refuse_job ON sessionsusage;

DO $$
DECLARE
    v_got   text;
    v_again integer;
BEGIN
    CALL chk.act_as('staff');
    SELECT string_agg(format('%s %s %s %s %s %s', c.id, c.ip, c.printer, c.ppages, coalesce(c."idComp", 0),
                             coalesce(c."idSessions", 0)), ' | ' ORDER BY c.id) INTO v_got
      FROM "PrinterCharge"() c;
    -- a second desk, or the same one again, finds nothing left to charge
    SELECT count(*) INTO v_again FROM "PrinterCharge"();
    RESET SESSION AUTHORIZATION;
    IF v_got IS DISTINCT FROM '3 10.0.0.2  3 902 0 | 101 10.0.0.1 Laser 2 901 901 | 102 10.0.0.1 Laser 2 901 901'
                              ' | 104 10.0.0.1 Laser 1 901 901 | 105 \\pc2 Laser 3 0 0' THEN
        RAISE EXCEPTION 'FAIL: the jobs were charged as %', v_got;
    END IF;
    IF v_again <> 0 OR (SELECT value FROM registry WHERE key = 'PrinterScanId') <> '105'
       OR (SELECT printed FROM sessions WHERE id = 901) <> 5
       OR (SELECT sum(printed) FROM sessionsusage WHERE idsessions = 901) <> 5 THEN
        RAISE EXCEPTION 'FAIL: a job was charged twice or the pointer is wrong';
    END IF;
END
$$;

-- No desk moves the pointer by hand: it would skip jobs.
CALL chk.expect('staff', $$SELECT "RegistryInsert"('PrinterScanId', '106', (SELECT value FROM "RegistrySelect"('PrinterScanId')))$$, '42501');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('PrinterScanId', '0', (SELECT value FROM "RegistrySelect"('PrinterScanId')))$$, '42501');
CALL chk.expect('staff', $$SELECT "RegistryInsert"('printers\active', '1', (SELECT value FROM "RegistrySelect"('printers\active')))$$, '42501');
CALL chk.expect('boss', $$SELECT "RegistryInsert"('printers\active', '1', (SELECT value FROM "RegistrySelect"('printers\active')))$$, '00000');
DO $$
BEGIN
    IF (SELECT count(*) FROM registrydefaults d WHERE d.key IN ('printers\active', 'PrinterScanId')) <> 2 THEN
        RAISE EXCEPTION 'FAIL: the printer keys have no defaults';
    END IF;
END
$$;

ROLLBACK;
