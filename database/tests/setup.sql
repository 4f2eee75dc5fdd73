-- The shared start of every check file: the check helpers, one login of each
-- kind and the rows the checks work on. A check file begins with
-- "\ir setup.sql" and ends with ROLLBACK, so everything it does, the logins
-- included, is gone afterwards. Run a file as a superuser on a freshly
-- installed club database:
--
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f database/tests/<domain>.sql
--
-- The helpers play the logins with SET SESSION AUTHORIZATION, so
-- session_user is the login, as after a real logon. The logins' names carry
-- the database's oid, so checks of several databases of one cluster do not
-- meet. A failed check stops the file with "FAIL: ...".

\set QUIET on
\set VERBOSITY terse
\set ON_ERROR_STOP on
BEGIN;

-- The helpers live in a schema of their own, which the logins cannot use.
CREATE SCHEMA chk;

-- Names the checks write as <name> inside statements and keys: the logins
-- (<staff>, <tech>, <boss>, <stranger>, and <superuser>, who runs the file)
-- and whatever a check file sets. The functions that read them are
-- volatile, so that the planner never reads a name before a check sets it.
CREATE TABLE chk.names (name text PRIMARY KEY, value text NOT NULL);

CREATE FUNCTION chk.value(p_name text)
RETURNS text
LANGUAGE plpgsql
AS $$
DECLARE
    v_value text;
BEGIN
    SELECT n.value INTO v_value FROM chk.names n WHERE n.name = p_name;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'FAIL: <%> is used but was never set', p_name;
    END IF;
    RETURN v_value;
END
$$;

CREATE PROCEDURE chk.let(p_name text, p_value text)
LANGUAGE sql
AS $$
    INSERT INTO chk.names (name, value) VALUES (p_name, p_value)
        ON CONFLICT (name) DO UPDATE SET value = excluded.value;
$$;

-- The text with every <name> replaced by its value.
CREATE FUNCTION chk.fill(p_text text)
RETURNS text
LANGUAGE plpgsql
AS $$
DECLARE
    v_text text := p_text;
    v_name text;
BEGIN
    FOR v_name IN SELECT DISTINCT m[1] FROM regexp_matches(p_text, '<([A-Za-z][A-Za-z0-9_]*)>', 'g') AS m LOOP
        v_text := replace(v_text, '<' || v_name || '>', chk.value(v_name));
    END LOOP;
    RETURN v_text;
END
$$;

-- Becomes the login until RESET SESSION AUTHORIZATION. The login cannot call
-- the helpers, so a check reads every value it needs before.
CREATE PROCEDURE chk.act_as(p_who text)
LANGUAGE plpgsql
AS $$
BEGIN
    EXECUTE format('SET SESSION AUTHORIZATION %I', chk.value(p_who));
END
$$;

-- What the login gets from the statement: '00000', or its error's SQLSTATE
-- and text. The rights named in p_revoked are taken from staff and technical
-- staff for that one statement.
CREATE FUNCTION chk.outcome(p_who text, p_stmt text, p_revoked text[] DEFAULT '{}',
                            OUT state text, OUT message text)
LANGUAGE plpgsql
AS $$
DECLARE
    v_saved functions[];
BEGIN
    SELECT coalesce(array_agg(f), '{}') INTO v_saved FROM functions f WHERE f.name = ANY (p_revoked);
    IF cardinality(v_saved) <> cardinality(p_revoked) THEN
        RAISE EXCEPTION 'FAIL: % names a right that does not exist', p_revoked;
    END IF;
    UPDATE functions f SET roperators = 0, radmins = 0 WHERE f.name = ANY (p_revoked);
    CALL chk.act_as(p_who);
    BEGIN
        EXECUTE p_stmt;
        state := '00000';
    EXCEPTION WHEN OTHERS THEN
        state := SQLSTATE;
        message := SQLERRM;
    END;
    RESET SESSION AUTHORIZATION;
    UPDATE functions f SET roperators = s.roperators, radmins = s.radmins
      FROM unnest(v_saved) AS s
     WHERE f.id = s.id;
END
$$;

-- The one check: this login, running this statement (with its <names>
-- filled in), gets this SQLSTATE ('00000' for success).
CREATE PROCEDURE chk.expect(p_who text, p_stmt text, p_expected text, p_revoked text[] DEFAULT '{}')
LANGUAGE plpgsql
AS $$
DECLARE
    v_stmt text := chk.fill(p_stmt);
    v_got  record;
BEGIN
    SELECT * INTO v_got FROM chk.outcome(p_who, v_stmt, p_revoked);
    IF v_got.state IS DISTINCT FROM p_expected THEN
        RAISE EXCEPTION '%', format('FAIL: %s as %s (%s)%s: expected %s, got %s%s', v_stmt, p_who, chk.value(p_who),
            CASE WHEN cardinality(p_revoked) > 0 THEN format(' without %s', p_revoked) ELSE '' END,
            p_expected, v_got.state, coalesce(' (' || v_got.message || ')', ''));
    END IF;
END
$$;

-- A write that carries the version of the row it showed: read as the login
-- (p_read gives the version, or the value of a key of the store), the row is
-- changed meanwhile (p_meanwhile, run as the superuser in a subtransaction of
-- its own, so the row's version moves on), and then the write (p_write, with
-- <version> in it, filled in as a quoted literal) is refused with ZK005 for
-- the version read before and 22004 for NULL, neither changing what p_row
-- reads; with the version read anew it goes in.
CREATE PROCEDURE chk.write_as_shown(p_who text, p_read text, p_meanwhile text, p_write text, p_row text)
LANGUAGE plpgsql
AS $$
DECLARE
    v_read   text := chk.fill(p_read);
    v_shown  text;
    v_before text;
    v_after  text;
    v_stale  text;
BEGIN
    CALL chk.act_as(p_who);
    EXECUTE v_read INTO v_shown;
    RESET SESSION AUTHORIZATION;
    -- a block with a handler runs as a subtransaction, whose id the row takes
    BEGIN
        EXECUTE chk.fill(p_meanwhile);
    EXCEPTION WHEN OTHERS THEN
        RAISE;
    END;
    EXECUTE chk.fill(p_row) INTO v_before;
    FOREACH v_stale IN ARRAY ARRAY[quote_literal(v_shown), 'NULL'] LOOP
        CALL chk.let('version', v_stale);
        CALL chk.expect(p_who, p_write, CASE WHEN v_stale = 'NULL' THEN '22004' ELSE 'ZK005' END);
        EXECUTE chk.fill(p_row) INTO v_after;
        IF v_after IS DISTINCT FROM v_before THEN
            RAISE EXCEPTION 'FAIL: a refused % wrote % over %', chk.fill(p_write), v_after, v_before;
        END IF;
    END LOOP;
    CALL chk.act_as(p_who);
    EXECUTE v_read INTO v_shown;
    RESET SESSION AUTHORIZATION;
    IF v_shown IS NULL THEN
        RAISE EXCEPTION 'FAIL: % read no version', chk.fill(p_read);
    END IF;
    CALL chk.let('version', quote_literal(v_shown));
    CALL chk.expect(p_who, p_write, '00000');
END
$$;

-- What the server reads and sends: a function's exact parameter names and
-- result columns.
CREATE PROCEDURE chk.signature(p_function text, p_arguments text, p_result text)
LANGUAGE plpgsql
AS $$
DECLARE
    v_arguments text := pg_get_function_arguments(p_function::regprocedure);
    v_result    text := pg_get_function_result(p_function::regprocedure);
BEGIN
    IF v_arguments <> p_arguments OR v_result <> p_result THEN
        RAISE EXCEPTION 'FAIL: % is %(%) returning %', p_function, p_function, v_arguments, v_result;
    END IF;
END
$$;

-- What every change of a session keeps: a session not stopped has exactly
-- one current part, whose planned stop is the session's; a stopped one has
-- none, and its last part ends at its stop; what was paid is the sum of its
-- parts.
CREATE PROCEDURE chk.sessions_agree_with_parts()
LANGUAGE plpgsql
AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM sessions s
                WHERE (s.stopped = 0) <> (SELECT count(*) = 1 FROM sessionsadd a WHERE a.idsessions = s.id AND a.closed = 0)
                   OR s.stop <> (SELECT a.stop FROM sessionsadd a WHERE a.idsessions = s.id ORDER BY a.id DESC LIMIT 1)
                   OR s.payed <> (SELECT sum(a.money) FROM sessionsadd a WHERE a.idsessions = s.id)) THEN
        RAISE EXCEPTION 'FAIL: a session disagrees with its parts';
    END IF;
END
$$;

-- What every change of money keeps: the balance of an account is the sum of
-- its movements, each movement records the balance it left, the summary is
-- what was paid in, and only sessions of that account move its money.
CREATE PROCEDURE chk.balances_agree_with_movements()
LANGUAGE plpgsql
AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM accounts a
                WHERE a.balance <> coalesce((SELECT sum(m.summa) FROM accountsmoney m WHERE m.idaccounts = a.id), 0)
                   OR a.summary <> coalesce((SELECT sum(m.summa) FROM accountsmoney m
                                              WHERE m.idaccounts = a.id AND m.kind = 'pay'), 0))
       OR EXISTS (SELECT 1 FROM accountsmoney m
                   WHERE m.balance <> (SELECT sum(p.summa) FROM accountsmoney p
                                        WHERE p.idaccounts = m.idaccounts AND p.id <= m.id))
       OR EXISTS (SELECT 1 FROM accountsmoney m LEFT JOIN sessions s ON s.id = m.idsessions
                   WHERE (m.kind IN ('session', 'refund')) <> (s.idclients IS NOT DISTINCT FROM m.idaccounts)
                      OR (m.kind = 'session') <> (m.summa < 0 AND s.id IS NOT NULL)
                      OR (m.kind = 'refund' AND m.summa <= 0)) THEN
        RAISE EXCEPTION 'FAIL: account balances disagree with their movements';
    END IF;
END
$$;

-- Texts that must come back exactly as they went in: quotes, backslashes,
-- Cyrillic, line ends, the empty text, SQL and format directives, and a long
-- mix of them.
CREATE FUNCTION chk.awkward_texts()
RETURNS text[]
LANGUAGE sql IMMUTABLE
AS $$
    SELECT ARRAY[
        'it''s', E'back\\slash\\', 'say "hi"', E'\u041f\u0440\u0438\u0432\u0435\u0442 \u0451\u0401',
        E'line1\nline2\r\n', '', '''; DROP TABLE registry; --', repeat(chr(36), 2) || ' %s %I %L',
        repeat(E'a''b"c\\d\u0436;', 1000)];
$$;

-- One login of each group, named by group and given in different spellings,
-- and a login with a group role but no users row: it can connect and call,
-- and must still be refused everything.
DO $$
DECLARE
    v_prefix text := 'chk' || (SELECT d.oid FROM pg_database d WHERE d.datname = current_database());
    v_boss   integer;
BEGIN
    CALL chk.let('staff', v_prefix || '_staff');
    CALL chk.let('tech', v_prefix || '_tech');
    CALL chk.let('boss', v_prefix || '_boss');
    CALL chk.let('stranger', v_prefix || '_stranger');
    CALL chk.let('superuser', session_user);
    PERFORM zk_bootstrap_login(chk.value('staff'), 'Operators', 'staff pw'),
            zk_bootstrap_login(chk.value('tech'), 'zk_technical', 'tech pw'),
            zk_bootstrap_login(chk.value('boss'), 'bosses', 'boss pw');
    EXECUTE format('CREATE ROLE %I LOGIN IN ROLE zk_staff', chk.value('stranger'));
    SELECT u.id INTO v_boss FROM users u WHERE u.name = chk.value('boss');
    CALL chk.let('boss_id', v_boss::text);
END
$$;

-- Rows written as the owner would: computers 1 and 2 with a running and a
-- finished session and their parts, and one row of every history table.
INSERT INTO computers (id, number, ipaddress) VALUES (901, 1, '10.0.0.1'), (902, 2, '10.0.0.2');
INSERT INTO sessions (id, idcomputers, idtarifs, start, stop, payed, operator, stopped)
SELECT 901, 901, 0, '2030-01-01 10:00', '2030-01-01 11:00', 10, u.id, 0
  FROM users u WHERE u.name = chk.value('staff');
INSERT INTO sessions (id, idcomputers, idtarifs, start, stop, payed, operator, stopped)
SELECT 902, 902, 0, '2030-01-01 08:00', '2030-01-01 09:00', 10, u.id, 1
  FROM users u WHERE u.name = chk.value('staff');
INSERT INTO sessionsadd (idsessions, idcomputers, start, stop, money, moment, operator, closed)
SELECT s.id, s.idcomputers, s.start, s.stop, s.payed, s.start, s.operator, s.stopped
  FROM sessions s WHERE s.id IN (901, 902);
INSERT INTO logs (moment, prioritet, message, idusers) SELECT '2030-01-01', 1, 'x', u.id FROM users u;
INSERT INTO shifts (moment, summa, operator) SELECT '2000-01-01', 5, u.id FROM users u;
INSERT INTO printlog (id, ip, ppages) VALUES (1, '10.0.0.1', 1), (2, '10.0.0.1', 2), (3, '10.0.0.2', 3);
-- The checks book money at fixed moments far from today; how far a moment
-- may lie from the database's clock is checked on its own (moments.sql).
INSERT INTO registry (key, value) VALUES ('ClubName', 'Club'), ('PrinterScanId', '2'),
    ('dontshowManagerFirstLogon', '0'), ('TasksTemplate', 'hl.exe'),
    ('MomentToleranceMinutes', '999999999'), ('StartMoneyMinimum', '0')
ON CONFLICT (key) DO UPDATE SET value = excluded.value;

-- Computers 11 to 18 (17 removed), tariffs whose list order is not their id
-- order (one removed), and two accounts (one removed, the other holding 100
-- for the sessions it pays for).
INSERT INTO computers (id, number, ipaddress, isdelete) VALUES
    (911, 11, '10.0.1.11', 0), (912, 12, '10.0.1.12', 0), (913, 13, '10.0.1.13', 0),
    (914, 14, '10.0.1.14', 0), (915, 15, '10.0.1.15', 0), (916, 16, '10.0.1.16', 0),
    (917, 17, '10.0.1.17', 1), (918, 18, '10.0.1.18', 0);
INSERT INTO tarifs (id, name, internet, calctraffic, roundtime, roundmoney, sortorder, isdelete) VALUES
    (901, 'Day', 1, 0, 60, 1, 2, 0), (902, 'Night', 0, 1, 300, 0.5, 1, 0), (903, 'Old', 0, 0, 60, 1, 0, 1);
INSERT INTO tarifsvariants (id, idtarifs, name, start, stop, cost, ispacket, daysofweek, condition) VALUES
    (903, 901, 'Packet', '22:00', '06:00', 100, 1, '67', ''),
    (901, 901, 'Morning', '10:00', '13:00', 30, 0, '12345', ''),
    (902, 901, 'Evening', '18:00', '00:00', 60, 0, '1234567', '>=/60'),
    (904, 902, 'All day', '00:00', '00:00', 20, 0, '1234567', ''),
    -- The checks of sessions are about parts, moves and rights: an hour of
    -- either tariff costs next to nothing, so that the database's price
    -- checks pass whatever time a check books; the ledger checks price by
    -- a tariff of their own.
    (905, 901, 'Any time', '00:00', '00:00', 0.01, 0, '1234567', ''),
    (906, 902, 'Any time', '00:00', '00:00', 0.01, 0, '1234567', '');
INSERT INTO accounts (id, name, isdelete) VALUES (901, 'chk customer', 0), (902, 'chk gone', 1);
DO $$
BEGIN
    PERFORM zk_account_move(901, 100, 'correction', NULL, '2000-01-01', chk.value('boss_id')::integer);
END
$$;
