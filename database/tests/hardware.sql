-- Hardware control: the desk writes each difference it finds, the
-- inventory follows, and the history keeps every change.

\ir setup.sql

CALL chk.signature('"HardwareSelect"(integer)', '"idComputers" integer', 'TABLE(name text, hw_value text)');
CALL chk.signature('"HardwareInsert"(integer, text, text, timestamp without time zone, text, text)',
                   '"idComputers" integer, hardware text, value text, moment timestamp without time zone, comment text, previous text DEFAULT ''''::text',
                   'void');

CALL chk.signature('"HardwareCompare"(integer, text[], text[])',
                   '"idComputers" integer, names text[], hw_values text[]',
                   'TABLE(kind text, name text, value text, previous text)');

-- Nothing is recorded while hardware control is off, whoever asks.
UPDATE registry SET value = '0' WHERE key = 'ActivateHardwareControl';
CALL chk.expect('staff', $$SELECT "HardwareInsert"(901, 'CPU', 'x', localtimestamp, 'ADDED')$$, '55000');
CALL chk.expect('staff', $$SELECT * FROM "HardwareCompare"(901, '{CPU}', '{x}')$$, '55000');
UPDATE registry SET value = '1' WHERE key = 'ActivateHardwareControl';

-- A whole report in one call: the same doors as one difference, and a report is at most 64
-- items of a name and a value each.
CALL chk.expect('stranger', $$SELECT * FROM "HardwareCompare"(901, '{CPU}', '{x}')$$, '42501');
CALL chk.expect('boss', $$SELECT * FROM "HardwareCompare"(901, '{CPU}', '{x}')$$, '42501');
CALL chk.expect('staff', $$SELECT * FROM "HardwareCompare"(999, '{CPU}', '{x}')$$, 'P0002');
CALL chk.expect('staff', $$SELECT * FROM "HardwareCompare"(901, '{CPU,HDD}', '{x}')$$, '22023');
CALL chk.expect('staff', $$SELECT * FROM "HardwareCompare"(901, array_fill('n'::text, ARRAY[65]), array_fill('v'::text, ARRAY[65]))$$, '22023');
CALL chk.expect('staff', $$SELECT * FROM "HardwareCompare"(NULL, '{CPU}', '{x}')$$, '22004');

CALL chk.expect('stranger', $$SELECT * FROM "HardwareSelect"(1)$$, '42501');
CALL chk.expect('boss', $$SELECT * FROM "HardwareSelect"(1)$$, '00000');
CALL chk.expect('boss', $$SELECT "HardwareInsert"(901, 'CPU', 'x', '2030-01-01', 'ADDED')$$, '42501');
CALL chk.expect('staff', $$SELECT "HardwareInsert"(901, 'CPU', 'x', '2030-01-01', 'CHANGED')$$, '22023');
CALL chk.expect('staff', $$SELECT "HardwareInsert"(999, 'CPU', 'x', '2030-01-01', 'ADDED')$$, 'P0002');
CALL chk.expect('staff', $$SELECT "HardwareInsert"(917, 'CPU', 'x', '2030-01-01', 'ADDED')$$, 'P0002');
CALL chk.expect('staff', $$SELECT "HardwareInsert"(901, NULL, 'x', '2030-01-01', 'ADDED')$$, '22004');

-- two disks of one name, one replaced, then the other removed; an item
-- with an empty value and one with an empty name; a name far longer than
-- an index entry
CALL chk.expect('staff', $$SELECT "HardwareInsert"(901, 'CPU', 'Celeron 1700', '2030-01-01 10:00', 'ADDED')$$, '00000');
CALL chk.expect('staff', $$SELECT "HardwareInsert"(901, 'HDD', 'ST340016A', '2030-01-01 10:00:01', 'ADDED')$$, '00000');
CALL chk.expect('staff', $$SELECT "HardwareInsert"(901, 'HDD', 'WD800', '2030-01-01 10:00:02', 'ADDED')$$, '00000');
CALL chk.expect('staff', $$SELECT "HardwareInsert"(901, 'RAM', '', '2030-01-01 10:00:03', 'ADDED')$$, '00000');
CALL chk.expect('staff', $$SELECT "HardwareInsert"(901, '', 'it''s; =odd', '2030-01-01 10:00:04', 'ADDED')$$, '00000');
CALL chk.expect('staff', $$SELECT "HardwareInsert"(902, repeat('N', 10000), repeat('v', 5000), '2030-01-01 10:00', 'ADDED')$$, '00000');
CALL chk.expect('staff', $$SELECT "HardwareInsert"(902, repeat('N', 10000), 'w', '2030-01-01 10:01', 'REPLACED', repeat('v', 5000))$$, '00000');
CALL chk.expect('staff', $$SELECT "HardwareInsert"(901, 'HDD', 'ST380011A', '2030-01-02 10:00', 'REPLACED', 'ST340016A')$$, '00000');
CALL chk.expect('staff', $$SELECT "HardwareInsert"(901, 'HDD', '', '2030-01-02 10:00', 'REMOVED', 'WD800')$$, '00000');
DO $$
DECLARE
    v_got text;
    v_long text;
BEGIN
    CALL chk.act_as('tech');
    SELECT string_agg(format('%s=%s', h.name, h.hw_value), ';') INTO v_got FROM "HardwareSelect"(1) h;
    SELECT string_agg(format('%s=%s', length(h.name), h.hw_value), ';') INTO v_long FROM "HardwareSelect"(2) h;
    RESET SESSION AUTHORIZATION;
    -- every change is dated by the database, here all within a second or two: the order is
    -- the order the items came in
    IF v_got IS DISTINCT FROM 'CPU=Celeron 1700;HDD=ST380011A;=it''s; =odd'
       AND v_got IS DISTINCT FROM 'CPU=Celeron 1700;=it''s; =odd;HDD=ST380011A' THEN
        RAISE EXCEPTION 'FAIL: computer 1 holds %', v_got;
    END IF;
    IF v_long IS DISTINCT FROM '10000=w' THEN
        RAISE EXCEPTION 'FAIL: computer 2 holds %', v_long;
    END IF;
    SELECT string_agg(format('%s %s %s', t.name, h.hw_value, h.comment), ' | ' ORDER BY h.id) INTO v_got
      FROM hardwarehistory h JOIN hardwaretype t ON t.id = h.idhardwaretype
     WHERE h.idcomputers = 901 AND t.name = 'HDD';
    IF v_got IS DISTINCT FROM 'HDD ST340016A ADDED | HDD WD800 ADDED | HDD ST380011A REPLACED | HDD  REMOVED' THEN
        RAISE EXCEPTION 'FAIL: the disk history reads %', v_got;
    END IF;
    IF EXISTS (SELECT 1 FROM hardwarehistory h JOIN users u ON u.id = h.operator
                WHERE u.name <> chk.value('staff')) THEN
        RAISE EXCEPTION 'FAIL: a change is recorded for someone who did not make it';
    END IF;
    IF EXISTS (SELECT 1 FROM hardware h WHERE h.moment < localtimestamp(0) - interval '1 minute') THEN
        RAISE EXCEPTION 'FAIL: a change carries the moment its desk gave, not the database''s';
    END IF;
END
$$;

-- 64 items are a report
CALL chk.expect('staff', $$SELECT * FROM "HardwareCompare"(902, array_fill('n'::text, ARRAY[64]), array_fill('v'::text, ARRAY[64]))$$, '00000');
DO $$
BEGIN
    IF (SELECT count(*) FROM hardwarehistory h JOIN hardwaretype t ON t.id = h.idhardwaretype
         WHERE h.idcomputers = 902 AND t.name = 'n') <> 64 THEN
        RAISE EXCEPTION 'FAIL: a report of 64 items did not add 64 items';
    END IF;
END
$$;

ROLLBACK;
