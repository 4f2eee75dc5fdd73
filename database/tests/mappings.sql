-- TCP port mappings: every login reads them, only management changes them,
-- a port carries one mapping and the target is one plain IP address.

\ir setup.sql

CALL chk.signature('"MappingsSelect"()', '',
                   'TABLE(id integer, listenport integer, mappedip text, mappedport integer, version bigint)');
CALL chk.signature('"MappingsAdd"(integer, integer, text)',
                   'listenport integer, mappedport integer, mappedip text', 'void');
CALL chk.signature('"MappingsDelete"(integer, bigint)', 'id integer, version bigint', 'void');

CALL chk.expect('stranger', $$SELECT * FROM "MappingsSelect"()$$, '42501');
CALL chk.expect('staff', $$SELECT * FROM "MappingsSelect"()$$, '00000');
CALL chk.expect('staff', $$SELECT "MappingsAdd"(8080, 3128, '192.168.0.1')$$, '42501');
CALL chk.expect('tech', $$SELECT "MappingsAdd"(8080, 3128, '192.168.0.1')$$, '42501');
CALL chk.expect('boss', $$SELECT "MappingsAdd"(8080, 3128, '192.168.0.1')$$, '00000');
CALL chk.expect('boss', $$SELECT "MappingsAdd"(8080, 80, '10.0.0.9')$$, '23505');
CALL chk.expect('boss', $$SELECT "MappingsAdd"(65535, 1, '::1')$$, '00000');

-- Ports outside 1 to 65535 and targets the relay could not connect to.
CALL chk.expect('boss', $$SELECT "MappingsAdd"(0, 80, '10.0.0.1')$$, '22023');
CALL chk.expect('boss', $$SELECT "MappingsAdd"(65536, 80, '10.0.0.1')$$, '22023');
CALL chk.expect('boss', $$SELECT "MappingsAdd"(-1, 80, '10.0.0.1')$$, '22023');
CALL chk.expect('boss', $$SELECT "MappingsAdd"(81, 0, '10.0.0.1')$$, '22023');
CALL chk.expect('boss', $$SELECT "MappingsAdd"(81, 70000, '10.0.0.1')$$, '22023');
CALL chk.expect('boss', $$SELECT "MappingsAdd"(81, 80, 'proxy.example')$$, '22023');
CALL chk.expect('boss', $$SELECT "MappingsAdd"(81, 80, '10.0.0.0/8')$$, '22023');
CALL chk.expect('boss', $$SELECT "MappingsAdd"(81, 80, '10.0.0.01')$$, '22023');
CALL chk.expect('boss', $$SELECT "MappingsAdd"(81, 80, '')$$, '22023');
CALL chk.expect('boss', $$SELECT "MappingsAdd"(81, 80, '1.2.3.4''; DROP TABLE mappings; --')$$, '22023');
CALL chk.expect('boss', $$SELECT "MappingsAdd"(NULL, 80, '10.0.0.1')$$, '22004');
CALL chk.expect('boss', $$SELECT "MappingsAdd"(81, 80, NULL)$$, '22004');

DO $$
DECLARE
    v_message text;
BEGIN
    CALL chk.act_as('boss');
    BEGIN
        PERFORM "MappingsAdd"(8080, 1, '10.0.0.2');
    EXCEPTION WHEN unique_violation THEN
        GET STACKED DIAGNOSTICS v_message = MESSAGE_TEXT;
    END;
    RESET SESSION AUTHORIZATION;
    IF v_message IS DISTINCT FROM 'port 8080 already carries a mapping' THEN
        RAISE EXCEPTION 'FAIL: a taken port is refused with %', v_message;
    END IF;
END
$$;

DO $$
DECLARE
    v_got text;
    v_id  integer;
BEGIN
    CALL chk.act_as('tech');
    SELECT string_agg(format('%s>%s:%s', m.listenport, m.mappedip, m.mappedport), ' | ' ORDER BY m.id),
           min(m.id)
      INTO v_got, v_id FROM "MappingsSelect"() m;
    RESET SESSION AUTHORIZATION;
    IF v_got IS DISTINCT FROM '8080>192.168.0.1:3128 | 65535>::1:1' THEN
        RAISE EXCEPTION 'FAIL: the mappings read %', v_got;
    END IF;
    CALL chk.let('first', v_id::text);
END
$$;

CALL chk.expect('staff', $$SELECT "MappingsDelete"(<first>, (SELECT version FROM "MappingsSelect"() WHERE id = <first>))$$, '42501');
CALL chk.expect('boss', $$SELECT "MappingsDelete"(<first>, (SELECT version FROM "MappingsSelect"() WHERE id = <first>))$$, '00000');
CALL chk.expect('boss', $$SELECT "MappingsDelete"(<first>, 0)$$, 'P0002');
CALL chk.expect('boss', $$SELECT "MappingsDelete"(NULL, 0)$$, '22004');
-- the deleted mapping's port is free again
CALL chk.expect('boss', $$SELECT "MappingsAdd"(8080, 3128, '192.168.0.2')$$, '00000');

-- The traffic page removes what it showed: a mapping changed meanwhile, in
-- psql, stays until the page has read it anew.
CALL chk.write_as_shown('boss', $$SELECT version FROM "MappingsSelect"() WHERE listenport = 65535$$,
                        $$UPDATE mappings SET mappedport = 2 WHERE listenport = 65535$$,
                        $$SELECT "MappingsDelete"((SELECT id FROM "MappingsSelect"() WHERE listenport = 65535), <version>)$$,
                        $$SELECT string_agg(row(m.*)::text, ' ') FROM mappings m WHERE m.listenport = 65535$$);

ROLLBACK;
