-- Logins and groups: who may list, create and delete logins and change
-- passwords, what is refused, and what becomes of a deleted login.

\ir setup.sql

CALL chk.expect('stranger', $$SELECT * FROM "GroupsSelect"()$$, '42501');
CALL chk.expect('staff', $$SELECT * FROM "GroupsSelect"()$$, '00000');
CALL chk.expect('staff', $$SELECT * FROM "UsersSelect"()$$, '42501');
CALL chk.expect('tech', $$SELECT * FROM "UsersSelect"()$$, '42501');
CALL chk.expect('boss', $$SELECT * FROM "UsersSelect"()$$, '00000');
CALL chk.expect('staff', $$SELECT "UsersCreate"('chkx', 'Bosses', 'pw')$$, '42501');
CALL chk.expect('staff', $$SELECT "UsersChangePass"(session_user, 'pw', 0)$$, '42501');
CALL chk.signature('"UsersSelect"()', '', 'TABLE(id integer, name text, "group" text, "idUsersGroup" integer, version bigint)');
CALL chk.signature('"UsersDelete"(integer, bigint)', '"idUsers" integer, version bigint', 'void');
CALL chk.signature('"UsersChangePass"(text, text, bigint)', 'login_name text, pw text, version bigint', 'void');

-- <new> is a login made here.
CALL chk.let('new', chk.value('staff') || 'x');
CALL chk.expect('boss', $$SELECT "UsersCreate"('<new>', 'Admins', 'p')$$, '00000');
CALL chk.expect('boss', $$SELECT "UsersCreate"('<new>', 'Admins', 'p')$$, '42710');
CALL chk.expect('boss', $$SELECT "UsersCreate"('postgres', 'Admins', 'p')$$, '42710');
CALL chk.expect('boss', $$SELECT "UsersCreate"('zk_owner', 'Admins', 'p')$$, '22023');
CALL chk.expect('boss', $$SELECT "UsersCreate"('pg_monitor', 'Admins', 'p')$$, '22023');
CALL chk.expect('boss', $$SELECT "UsersCreate"(E'a\\b', 'Admins', 'p')$$, '22023');
CALL chk.expect('boss', format($$SELECT "UsersCreate"(%L, 'Admins', 'p')$$, repeat('n', 64)), '22023');
CALL chk.expect('boss', $$SELECT "UsersCreate"('chknewlogin', 'Nobody', 'p')$$, '22023');
CALL chk.expect('boss', $$SELECT "UsersCreate"('chknewlogin', 'Admins', '')$$, '22023');
CALL chk.expect('boss', $$SELECT "UsersChangePass"('<new>', 'q', (SELECT version FROM "UsersSelect"() WHERE name = '<new>'))$$, '00000');
CALL chk.expect('boss', $$SELECT "UsersChangePass"('postgres', 'q', 0)$$, 'P0002');
CALL chk.expect('boss', $$SELECT "UsersDelete"(<boss_id>, (SELECT version FROM "UsersSelect"() WHERE id = <boss_id>))$$, '42501');
CALL chk.expect('boss', $$SELECT "UsersDelete"(999999, 0)$$, 'P0002');
CALL chk.expect('staff', $$SELECT "secChangePass"('wrong', 'new pw')$$, '28P01');
CALL chk.expect('staff', $$SELECT "secChangePass"('staff pw', '')$$, '22023');
CALL chk.expect('staff', $$SELECT "secChangePass"('staff pw', E'\u043d\u043e\u0432\u044b\u0439 pw')$$, '00000');
CALL chk.expect('staff', $$SELECT "secChangePass"(E'\u043d\u043e\u0432\u044b\u0439 pw', 'staff pw')$$, '00000');

DO $$
DECLARE
    v_new text := chk.value('new');
    v_got text;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles r WHERE r.rolname = v_new AND r.rolcanlogin)
       OR NOT pg_has_role(v_new, 'zk_technical', 'MEMBER') THEN
        RAISE EXCEPTION 'FAIL: UsersCreate did not make a technical login';
    END IF;

    -- a deleted login loses its logon and everything it could call
    CALL chk.act_as('boss');
    PERFORM "UsersDelete"(u.id, u.version) FROM "UsersSelect"() u WHERE u.name = v_new;
    IF EXISTS (SELECT 1 FROM "UsersSelect"() u WHERE u.name = v_new) THEN
        RAISE EXCEPTION 'FAIL: UsersSelect still lists a deleted login';
    END IF;
    RESET SESSION AUTHORIZATION;
    IF EXISTS (SELECT 1 FROM pg_roles r WHERE r.rolname = v_new AND r.rolcanlogin)
       OR pg_has_role(v_new, 'zk_technical', 'MEMBER') THEN
        RAISE EXCEPTION 'FAIL: UsersDelete left the role able to log on';
    END IF;
    -- outside its group it does not even see the functions (42883)
    SELECT o.state INTO v_got FROM chk.outcome('new', $q$SELECT * FROM "RegistrySelect"('BaseVersion')$q$) o;
    IF v_got NOT IN ('42501', '42883') THEN
        RAISE EXCEPTION 'FAIL: a deleted login can still call: %', v_got;
    END IF;

    -- and comes back under its old role and id when created again
    CALL chk.act_as('boss');
    PERFORM "UsersCreate"(v_new, 'Operators', 'again');
    RESET SESSION AUTHORIZATION;
    IF (SELECT count(*) FROM users u WHERE u.name = v_new AND u.isdelete = 0 AND u.idusersgroup = 1) <> 1 THEN
        RAISE EXCEPTION 'FAIL: re-creating a deleted login';
    END IF;
END
$$;

-- The users page writes what it showed: a login deleted and made again
-- meanwhile, at another desk, refuses a password or a removal read before it.
CALL chk.let('other', chk.value('staff') || 'y');
CALL chk.expect('boss', $$SELECT "UsersCreate"('<other>', 'Admins', 'p')$$, '00000');
CALL chk.write_as_shown('boss', $$SELECT version FROM "UsersSelect"() WHERE name = '<other>'$$,
                        $$CALL chk.expect('boss', 'SELECT "UsersDelete"(u.id, u.version), "UsersCreate"(''<other>'', ''Bosses'', ''p'') FROM "UsersSelect"() u WHERE u.name = ''<other>''', '00000')$$,
                        $$SELECT "UsersChangePass"('<other>', 'new', <version>)$$,
                        $$SELECT row(u.name, u.idusersgroup, u.isdelete)::text FROM users u WHERE u.name = '<other>'$$);
CALL chk.write_as_shown('boss', $$SELECT version FROM "UsersSelect"() WHERE name = '<other>'$$,
                        $$CALL chk.expect('boss', 'SELECT "UsersDelete"(u.id, u.version), "UsersCreate"(''<other>'', ''Operators'', ''p'') FROM "UsersSelect"() u WHERE u.name = ''<other>''', '00000')$$,
                        $$SELECT "UsersDelete"((SELECT id FROM "UsersSelect"() WHERE name = '<other>'), <version>)$$,
                        $$SELECT row(u.name, u.idusersgroup, u.isdelete)::text FROM users u WHERE u.name = '<other>'$$);

ROLLBACK;
