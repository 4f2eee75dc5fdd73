-- The rights page: who may read and change which right.

\ir setup.sql

CALL chk.signature('"RightsSelect"()', '',
                   'TABLE(id integer, name text, "rOperators" integer, "rAdmins" integer, "rBosses" integer, "bossesOnly" integer, version bigint)');
CALL chk.signature('"RightsUpdate"(integer, integer, integer, integer, bigint)',
                   '"idFunctions" integer, "rOperators" integer, "rAdmins" integer, "rBosses" integer, version bigint', 'void');
CALL chk.expect('staff', $$SELECT * FROM "RightsSelect"()$$, '00000');
CALL chk.expect('staff', $$SELECT "RightsUpdate"(6, 1, 1, 1, (SELECT version FROM "RightsSelect"() WHERE id = 6))$$, '42501');
CALL chk.expect('boss', $$SELECT "RightsUpdate"(2, 0, 1, 1, (SELECT version FROM "RightsSelect"() WHERE id = 2))$$, '00000');   -- fnCompStart: staff loses it
CALL chk.expect('boss', $$SELECT "RightsUpdate"(2, 1, 1, 1, (SELECT version FROM "RightsSelect"() WHERE id = 2))$$, '00000');
CALL chk.expect('boss', $$SELECT "RightsUpdate"(6, 1, 0, 1, (SELECT version FROM "RightsSelect"() WHERE id = 6))$$, '42501');   -- fnMainReport is management only
CALL chk.expect('boss', $$SELECT "RightsUpdate"(8, 0, 1, 1, (SELECT version FROM "RightsSelect"() WHERE id = 8))$$, '42501');   -- fnLastSessions too
CALL chk.expect('boss', $$SELECT "RightsUpdate"(12, 0, 0, 1, (SELECT version FROM "RightsSelect"() WHERE id = 12))$$, '00000');  -- no change is fine
CALL chk.expect('boss', $$SELECT "RightsUpdate"(19, 0, 0, 1, (SELECT version FROM "RightsSelect"() WHERE id = 19))$$, '42501');  -- fnManagerRights never changes
CALL chk.expect('boss', $$SELECT "RightsUpdate"(2, 1, 1, 0, (SELECT version FROM "RightsSelect"() WHERE id = 2))$$, '42501');   -- management keeps every right
CALL chk.expect('boss', $$SELECT "RightsUpdate"(2, 2, 1, 1, (SELECT version FROM "RightsSelect"() WHERE id = 2))$$, '22023');
CALL chk.expect('boss', $$SELECT "RightsUpdate"(99, 0, 0, 1, 0)$$, 'P0002');
CALL chk.expect('tech', $$SELECT "RightsUpdate"(18, 1, 1, 1, (SELECT version FROM "RightsSelect"() WHERE id = 18))$$, '42501');

-- Every right that management keeps to itself says so, and only those.
DO $$
DECLARE
    v_got text;
BEGIN
    CALL chk.act_as('staff');
    SELECT string_agg(r.name, ' ' ORDER BY r.id) INTO v_got FROM "RightsSelect"() r WHERE r."bossesOnly" = 1;
    RESET SESSION AUTHORIZATION;
    IF v_got IS DISTINCT FROM 'fnMainReport fnLastSessions fnClearStatistics fnBossOptions fnRemoteControl fnManagerRights' THEN
        RAISE EXCEPTION 'FAIL: management-only rights read %', v_got;
    END IF;
END
$$;

DO $$
BEGIN
    CALL chk.act_as('tech');
    IF NOT EXISTS (SELECT 1 FROM "RightsSelect"() r
                    WHERE r.name = 'fnCompStart' AND r."rOperators" = 1 AND r."rAdmins" = 1 AND r."rBosses" = 1) THEN
        RAISE EXCEPTION 'FAIL: RightsSelect after updates';
    END IF;
    RESET SESSION AUTHORIZATION;
END
$$;

-- The rights page writes what it showed: a change made meanwhile, at another
-- desk or in psql, refuses a change of the right read before it.
CALL chk.write_as_shown('boss', $$SELECT version FROM "RightsSelect"() WHERE name = 'fnCompStart'$$,
                        $$UPDATE functions SET radmins = 0 WHERE name = 'fnCompStart'$$,
                        $$SELECT "RightsUpdate"(2, 0, 1, 1, <version>)$$,
                        $$SELECT row(f.*)::text FROM functions f WHERE f.name = 'fnCompStart'$$);

ROLLBACK;
