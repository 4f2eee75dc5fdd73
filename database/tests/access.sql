-- Logins never touch tables or the internal functions: direct access is
-- refused to every kind of login, and so is creating anything.

\ir setup.sql

DO $$
DECLARE
    c record;
BEGIN
    FOR c IN
        SELECT l.who, s.stmt
          FROM unnest(ARRAY['staff', 'tech', 'boss', 'stranger']) AS l (who),
               unnest(ARRAY[
                   'SELECT * FROM registry',
                   'SELECT * FROM users',
                   'INSERT INTO logs (moment, message, idusers) VALUES (localtimestamp, ''x'', 1)',
                   'UPDATE functions SET roperators = 1',
                   'DELETE FROM sessions',
                   'SELECT zk_caller_id()',
                   'SELECT zk_require_right(''fnBossOptions'')',
                   'SELECT zk_password_matches(''x'')',
                   'SELECT zk_bootstrap_login(''x'', ''Bosses'', ''y'')',
                   'SELECT zk_set_password(session_user, ''x'', false)',
                   'CREATE TABLE registry2 (a int)',
                   'CREATE TEMP TABLE t (a int)']) AS s (stmt)
    LOOP
        CALL chk.expect(c.who, c.stmt, '42501');
    END LOOP;
END
$$;

ROLLBACK;
