-- The rights page: who may read and change which right.

\ir setup.sql

CALL chk.expect('staff', $$SELECT * FROM "RightsSelect"()$$, '00000');
CALL chk.expect('staff', $$SELECT "RightsUpdate"(6, 1, 1, 1)$$, '42501');
CALL chk.expect('boss', $$SELECT "RightsUpdate"(2, 0, 1, 1)$$, '00000');   -- fnCompStart: staff loses it
CALL chk.expect('boss', $$SELECT "RightsUpdate"(2, 1, 1, 1)$$, '00000');
CALL chk.expect('boss', $$SELECT "RightsUpdate"(6, 1, 0, 1)$$, '42501');   -- fnMainReport is management only
CALL chk.expect('boss', $$SELECT "RightsUpdate"(8, 0, 1, 1)$$, '42501');   -- fnLastSessions too
CALL chk.expect('boss', $$SELECT "RightsUpdate"(12, 0, 0, 1)$$, '00000');  -- no change is fine
CALL chk.expect('boss', $$SELECT "RightsUpdate"(19, 0, 0, 1)$$, '42501');  -- fnManagerRights never changes
CALL chk.expect('boss', $$SELECT "RightsUpdate"(2, 1, 1, 0)$$, '42501');   -- management keeps every right
CALL chk.expect('boss', $$SELECT "RightsUpdate"(2, 2, 1, 1)$$, '22023');
CALL chk.expect('boss', $$SELECT "RightsUpdate"(99, 0, 0, 1)$$, 'P0002');
CALL chk.expect('tech', $$SELECT "RightsUpdate"(18, 1, 1, 1)$$, '42501');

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

ROLLBACK;
