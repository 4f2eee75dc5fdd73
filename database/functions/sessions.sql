-- Sessions and their parts.
--
-- A session is written as one row of sessions and a chain of parts
-- (sessionsadd). Each part occupies one computer over [moment, stop): the
-- first from the session's start, every later one from the moment an extra
-- payment or a move created it, which is also the moment the part before it
-- stops. The part that is not closed is the current one; its stop is the
-- planned end. Stopping a session sets its current part's stop to the real
-- end and closes it. So the sessions running at any moment, now or in the
-- past, are those with a part whose span contains it, and a manager who
-- looks back sees the computers and the money as they were then.
--
-- Every part carries the session's start in start, the moment the money is
-- counted from, and its own payment in money. A manager's server never
-- writes sessions.
--
-- A session of a prepaid account (idclients set) is paid from the account
-- in the same transaction: the first payment and every added sum are taken
-- off the balance, and at the stop the money not used goes back to it.
-- Its time costs less by the account's discount as it was at the sale,
-- kept with the session (zk_account_discount, zk_discounted_price).

CREATE OR REPLACE FUNCTION zk_lock_current_part(id_part integer, id_session integer)
RETURNS sessionsadd
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_session integer;
    v_stopped smallint;
    v_part    sessionsadd%ROWTYPE;
BEGIN
    SELECT a.idsessions INTO v_session FROM sessionsadd a WHERE a.id = id_part;
    IF v_session IS NULL OR v_session <> coalesce(id_session, v_session) THEN
        RAISE EXCEPTION 'session part % does not exist%', coalesce(id_part::text, 'NULL'),
                CASE WHEN id_session IS NULL THEN '' ELSE ' in session ' || id_session END
            USING ERRCODE = 'P0002';
    END IF;
    -- Every change of a session holds its row, so that two changes of one
    -- session see each other's parts.
    SELECT s.stopped INTO v_stopped FROM sessions s WHERE s.id = v_session FOR UPDATE;
    SELECT * INTO v_part FROM sessionsadd a WHERE a.id = id_part;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'session part % does not exist', id_part
            USING ERRCODE = 'P0002';
    END IF;
    IF v_stopped = 1 THEN
        RAISE EXCEPTION 'session % is stopped', v_session
            USING ERRCODE = '55000';
    END IF;
    IF v_part.closed = 1 THEN
        RAISE EXCEPTION 'session part % is no longer the current part of session %', id_part, v_session
            USING ERRCODE = '55000';
    END IF;
    RETURN v_part;
END
$$;
COMMENT ON FUNCTION zk_lock_current_part(integer, integer) IS
    'Locks the session of the part id_part and returns the part. P0002 for an unknown part or one of another session than id_session (when not NULL); 55000 when the session is stopped or the part is not its current one.';
GO

CREATE OR REPLACE FUNCTION "SessionsGo"("idClients" integer, "idComp" integer, "idTarif" integer, "postpay" integer,
                             "traffic" bigint, "printed" integer, "payed" numeric, "descript" text,
                             "start" timestamp without time zone, "stop" timestamp without time zone,
                             "summa" numeric, "whole" integer, "minpenalty" integer)
RETURNS TABLE ("idSessions" integer, "idSessionsAdd" integer)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_user    integer := zk_caller_id();
    v_tarif   integer;
    v_comp    integer;
    v_client  integer;
    v_postpay smallint;
    v_payed   numeric;
    v_start   timestamp(0) without time zone;
    v_stop    timestamp(0) without time zone;
    v_session integer;
    v_part    integer;
    v_paid    timestamp(0) without time zone;
    v_repair  text;
    v_tariff  jsonb;
    v_account accounts%ROWTYPE;
    v_discount integer := 0;
BEGIN
    PERFORM zk_require_not_manager('sessions');
    v_tarif := zk_require_value("SessionsGo"."idTarif", 'idTarif');
    IF v_tarif <> 0 THEN
        PERFORM zk_require_right('fnCompStart');
    END IF;

    v_comp    := zk_require_value("SessionsGo"."idComp", 'idComp');
    v_postpay := zk_require_flag("SessionsGo"."postpay", 'postpay');
    PERFORM zk_require_count("SessionsGo"."traffic", 'traffic'),
            zk_require_count("SessionsGo"."printed", 'printed'),
            zk_require_money("SessionsGo"."summa", 'summa', 'not_negative'),
            zk_require_count("SessionsGo"."whole", 'whole'),
            zk_require_value("SessionsGo"."minpenalty", 'minpenalty');
    v_payed := zk_require_money("SessionsGo"."payed", 'payed', 'not_negative');
    v_start := date_trunc('second', zk_require_value("SessionsGo"."start", 'start'));
    v_stop  := date_trunc('second', zk_require_value("SessionsGo"."stop", 'stop'));
    IF v_stop < v_start THEN
        RAISE EXCEPTION 'invalid value for parameter "stop": % is before the start %', v_stop, v_start
            USING ERRCODE = '22023';
    END IF;
    -- A repair or a free minute runs on tariff 0, costs nothing and is no
    -- sale: the free minute is one minute, anything longer is a repair with
    -- its own right and its reason.
    IF v_tarif = 0 THEN
        v_repair := CASE WHEN v_stop - v_start <= interval '1 minute' THEN 'free_minute' ELSE 'repair' END;
        PERFORM zk_require_right(CASE v_repair WHEN 'free_minute' THEN 'fnRemont1' ELSE 'fnRemontLong' END);
        IF v_repair = 'repair' AND btrim(coalesce("SessionsGo"."descript", '')) = '' THEN
            RAISE EXCEPTION 'invalid value for parameter "descript": a repair needs its reason'
                USING ERRCODE = '22023';
        END IF;
        IF v_payed <> 0 OR v_postpay <> 0 THEN
            RAISE EXCEPTION 'invalid value for parameter "payed": a repair or free minute takes no money'
                USING ERRCODE = '22023';
        END IF;
    END IF;
    -- A session starts now. A packet may have begun before it was sold, but
    -- it must run now: the moment of it nearest to now is checked.
    IF v_tarif <> 0 AND coalesce("SessionsGo"."whole", 0) <> 0 THEN
        v_paid := least(greatest(localtimestamp(0), v_start), v_stop);
    ELSE
        v_paid := v_start;
    END IF;
    PERFORM zk_require_moment_near(v_paid, 'start');
    -- money never lands in a shift already closed; a repair moves none
    IF v_tarif <> 0 THEN
        v_paid := zk_open_shift_moment(v_paid, 'start');
    END IF;

    IF coalesce("SessionsGo"."idClients", 0) <> 0 THEN
        -- The account stays locked until the commit, so that two sessions
        -- of one account cannot both spend the same money.
        v_account := zk_lock_account("SessionsGo"."idClients", true);
        v_client := v_account.id;
        -- the money comes off the balance now; there is nothing to take it
        -- from at the end
        IF v_postpay = 1 THEN
            RAISE EXCEPTION 'invalid value for parameter "postpay": a session of account % is paid in advance', v_client
                USING ERRCODE = '22023';
        END IF;
        PERFORM zk_require_funds(v_account, v_payed);
        v_discount := zk_account_discount(v_account);
    END IF;

    IF NOT EXISTS (SELECT 1 FROM tarifs t WHERE t.id = v_tarif AND t.isdelete = 0) THEN
        RAISE EXCEPTION 'tariff % does not exist', v_tarif
            USING ERRCODE = 'P0002';
    END IF;
    -- a packet is sold as one of the tariff's packets, never as a number made up
    IF v_tarif <> 0 AND coalesce("SessionsGo"."whole", 0) <> 0
       AND NOT EXISTS (SELECT 1 FROM tarifsvariants v
                        WHERE v.id = "SessionsGo"."whole" AND v.idtarifs = v_tarif AND v.ispacket = 1) THEN
        RAISE EXCEPTION 'invalid value for parameter "whole": % is no packet of tariff %', "SessionsGo"."whole", v_tarif
            USING ERRCODE = '22023';
    END IF;
    -- the price is the tariff's, and stays so for the whole session
    IF v_tarif <> 0 THEN
        v_tariff := zk_tariff_snapshot(v_tarif);
        PERFORM zk_require_sale(v_tariff, v_comp, coalesce("SessionsGo"."whole", 0), v_postpay, v_payed,
                                v_start, v_stop, v_discount);
    END IF;
    -- The lock makes two starts on one computer, or a start and the removal
    -- of the computer, wait for each other.
    PERFORM 1 FROM computers c WHERE c.id = v_comp AND c.isdelete = 0 FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'computer % does not exist', v_comp
            USING ERRCODE = 'P0002';
    END IF;
    -- Only sessions still current on the computer count: a stopped one
    -- ended at its real stop, and a packet's start may be dated back over
    -- sessions long finished.
    IF EXISTS (SELECT 1 FROM sessionsadd a
                WHERE a.idcomputers = v_comp AND a.closed = 0
                  AND a.stop > v_start AND (a.moment <= v_start OR a.moment < v_stop)) THEN
        RAISE EXCEPTION 'computer % already has a running session at %', v_comp, v_start
            USING ERRCODE = '22023';
    END IF;

    INSERT INTO sessions (idcomputers, idtarifs, idclients, whole, postpay, start, stop, payed, traffic,
                          printed, description, minpenalty, operator, tariff, discount)
    VALUES (v_comp, v_tarif, v_client, "SessionsGo"."whole", v_postpay, v_start, v_stop, v_payed,
            "SessionsGo"."traffic", "SessionsGo"."printed", coalesce("SessionsGo"."descript", ''),
            "SessionsGo"."minpenalty", v_user, v_tariff, v_discount)
    RETURNING id INTO v_session;
    INSERT INTO sessionsadd (idsessions, idcomputers, start, stop, money, moment, operator, paid)
    VALUES (v_session, v_comp, v_start, v_stop, v_payed, v_start, v_user, nullif(v_paid, v_start))
    RETURNING id INTO v_part;
    IF v_client IS NOT NULL AND v_payed > 0 THEN
        PERFORM zk_account_move(v_client, -v_payed, 'session', v_session, v_paid, v_user);
    END IF;
    IF "SessionsGo"."traffic" > 0 OR "SessionsGo"."printed" > 0 THEN
        INSERT INTO sessionsusage (idsessions, traffic, printed, operator)
        VALUES (v_session, "SessionsGo"."traffic", "SessionsGo"."printed", v_user);
    END IF;
    IF v_repair IS NOT NULL THEN
        PERFORM zk_journal_add(v_repair, 0, v_session, v_comp, NULL,
                               format('%s to %s: %s', v_start, v_stop, coalesce("SessionsGo"."descript", '')));
    END IF;

    RETURN QUERY SELECT v_session, v_part;
END
$$;
COMMENT ON FUNCTION "SessionsGo"(integer, integer, integer, integer, bigint, integer, numeric, text, timestamp without time zone, timestamp without time zone, numeric, integer, integer) IS
    'Starts a session on the computer idComp and its first part (from start to the planned stop, money = payed); returns idSessions and idSessionsAdd. idClients 0 is a guest. Any other idClients is a prepaid account, which must exist and not be deleted (P0002), be enabled and not blocked (55000): payed is taken off its balance and recorded as a movement of kind session at start, refused with ZK001 (balance too low) when the balance would fall below the account''s zerobalance, and a post-paid session of an account is refused (22023). Tariff 0 takes no money (22023 otherwise) and is recorded in the ledger journal: up to one minute it is a free minute and requires fnRemont1, longer a repair that requires fnRemontLong and a reason in descript (22023 when blank); any other tariff requires fnCompStart; 42501 for managers. The tariff as sold is kept with the session, and so is the account''s discount (zk_account_discount), which takes its percent off the price of the session''s time. P0002 for an unknown tariff, computer or account; 22023 for stop before start, negative money or counts, a bad postpay flag, a whole (packet) that is no packet variant of the tariff, or a computer that already has a session not stopped whose current part overlaps the new one; 22004 for NULL. summa is checked but the part''s money is payed. ZK002 for a login outside the management group when start (for a packet, the moment of start to stop nearest to now, when it is paid) lies further from the database''s clock than MomentToleranceMinutes; ZK003 when that moment lies before the last close of a shift (in the close''s own second it counts after it). ZK004 when the tariff does not give the sale (zk_require_sale): a prepaid stop beyond what payed buys at the account''s discount, a packet below its discounted price or longer than its window.';
GO

CREATE OR REPLACE FUNCTION "SessionsSelect"("now" timestamp without time zone)
RETURNS TABLE ("idComp" integer, "idClients" integer, "idTarif" integer, "start" timestamp without time zone,
               "stop" timestamp without time zone, "postpay" integer, "payed" numeric, "description" text,
               "printed" integer, "traffic" bigint, "summa" numeric, "started" timestamp without time zone,
               "whole" integer, "minpenalty" integer, "idSessionsAdd" integer, "idSessions" integer,
               "discount" integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_now timestamp(0) without time zone;
BEGIN
    PERFORM zk_caller_id();
    v_now := date_trunc('second', zk_require_value("SessionsSelect"."now", 'now'));

    -- The parts of one session never overlap; DISTINCT ON only guards the
    -- one row per session that the server counts on. A computer deleted
    -- since is left out: the server would not know it.
    RETURN QUERY
        SELECT a.idcomputers, coalesce(s.idclients, 0), s.idtarifs, a.start, a.stop, s.postpay::integer,
               m.money, s.description, s.printed, s.traffic, m.money, s.start, s.whole, s.minpenalty,
               a.id, s.id, s.discount::integer
          FROM (SELECT DISTINCT ON (r.idsessions) r.*
                  FROM sessionsadd r
                 WHERE tsrange(r.moment, r.stop, '[)') @> v_now
                 ORDER BY r.idsessions, r.moment DESC, r.id DESC) a
          JOIN sessions s ON s.id = a.idsessions
          JOIN computers c ON c.id = a.idcomputers
         CROSS JOIN LATERAL (SELECT sum(b.money) AS money
                               FROM sessionsadd b
                              WHERE b.idsessions = s.id AND b.moment <= v_now) m
         WHERE c.isdelete = 0
         ORDER BY c.number, s.id;
END
$$;
COMMENT ON FUNCTION "SessionsSelect"(timestamp without time zone) IS
    'The sessions running at now, one row each: those with a part that occupies its computer over [moment, stop) with now inside (a session whose stop is now is over). idComp, idSessionsAdd, start and stop are that part''s; payed and summa are the money of the session''s parts that began by now; started is the session''s start; idClients is 0 for a guest; discount is the percent off the price of its time it was sold at. Any Zelkar login.';
GO

CREATE OR REPLACE FUNCTION "SessionsUpdate"("idSessions" integer, "traffic" bigint, "printed" integer, "idSessionsAdd" integer,
                                 "newstop" timestamp without time zone)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_traffic bigint;
    v_printed integer;
    v_newstop timestamp(0) without time zone;
    v_stopped smallint;
    v_planned timestamp(0) without time zone;
BEGIN
    PERFORM zk_require_not_manager('sessions');
    PERFORM zk_require_right('fnCompStart');
    v_traffic := zk_require_count("SessionsUpdate"."traffic", 'traffic');
    v_printed := zk_require_count("SessionsUpdate"."printed", 'printed');
    v_newstop := date_trunc('second', zk_require_value("SessionsUpdate"."newstop", 'newstop'));
    PERFORM zk_require_value("SessionsUpdate"."idSessionsAdd", 'idSessionsAdd');

    SELECT s.stopped INTO v_stopped FROM sessions s WHERE s.id = "SessionsUpdate"."idSessions" FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'session % does not exist', coalesce("SessionsUpdate"."idSessions"::text, 'NULL')
            USING ERRCODE = 'P0002';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM sessionsadd a
                    WHERE a.id = "SessionsUpdate"."idSessionsAdd" AND a.idsessions = "SessionsUpdate"."idSessions") THEN
        RAISE EXCEPTION 'session part % does not exist in session %', "SessionsUpdate"."idSessionsAdd",
                "SessionsUpdate"."idSessions"
            USING ERRCODE = 'P0002';
    END IF;

    UPDATE sessions s
       SET traffic = s.traffic + v_traffic, printed = s.printed + v_printed
     WHERE s.id = "SessionsUpdate"."idSessions";
    IF v_traffic > 0 OR v_printed > 0 THEN
        INSERT INTO sessionsusage (idsessions, traffic, printed, operator)
        VALUES ("SessionsUpdate"."idSessions", v_traffic, v_printed, zk_caller_id());
    END IF;

    -- The part named may be an older one: when two sessions swap
    -- computers, the server saves the traffic of the one that left under
    -- the part it last knew. The planned stop is always the current
    -- part's. A stopped session keeps its real stop.
    -- Usage only ever eats into the time bought, so the stop moves earlier
    -- or stays: a later one would be time nobody paid for.
    IF v_stopped = 0 THEN
        SELECT a.stop INTO v_planned FROM sessionsadd a
         WHERE a.idsessions = "SessionsUpdate"."idSessions" AND a.closed = 0;
        UPDATE sessionsadd a
           SET stop = greatest(least(v_newstop, v_planned), a.moment)
         WHERE a.idsessions = "SessionsUpdate"."idSessions" AND a.closed = 0
        RETURNING a.stop INTO v_newstop;
        IF FOUND THEN
            UPDATE sessions s SET stop = v_newstop WHERE s.id = "SessionsUpdate"."idSessions";
        END IF;
    END IF;
END
$$;
COMMENT ON FUNCTION "SessionsUpdate"(integer, bigint, integer, integer, timestamp without time zone) IS
    'Requires fnCompStart; 42501 for managers. Adds traffic bytes and printed pages (increments not saved yet, not negative: 22023) to the session idSessions, each charge recorded with the database''s time in sessionsusage, and sets the planned stop of its current part and of the session to newstop (not before the part began, and never after the planned stop: usage only shortens the time bought). idSessionsAdd must be a part of the session, though not necessarily the current one. A stopped session only takes the increments. P0002 for an unknown session or part, 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "SessionsAddMoney"("idSessions" integer, "idSessionsAdd" integer, "newstop" timestamp without time zone,
                                   "summa" numeric, "moment" timestamp without time zone)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_user    integer := zk_caller_id();
    v_summa   numeric;
    v_newstop timestamp(0) without time zone;
    v_moment  timestamp(0) without time zone;
    v_part    sessionsadd%ROWTYPE;
    v_client  integer;
    v_account accounts%ROWTYPE;
BEGIN
    PERFORM zk_require_not_manager('sessions');
    PERFORM zk_require_right('fnCompAdd');
    v_summa := zk_require_money("SessionsAddMoney"."summa", 'summa', 'positive');
    v_newstop := date_trunc('second', zk_require_value("SessionsAddMoney"."newstop", 'newstop'));
    v_moment  := zk_require_money_moment("SessionsAddMoney"."moment", 'moment');
    PERFORM zk_require_value("SessionsAddMoney"."idSessions", 'idSessions');

    v_part := zk_lock_current_part("SessionsAddMoney"."idSessionsAdd", "SessionsAddMoney"."idSessions");
    -- The server's clock may lag the database's by a second: the new part
    -- never begins before the one it follows.
    v_moment := greatest(v_moment, v_part.moment);
    IF v_part.stop <= v_moment THEN
        RAISE EXCEPTION 'session % is over: its time ended at %', v_part.idsessions, v_part.stop
            USING ERRCODE = '55000';
    END IF;
    IF v_newstop < v_moment THEN
        RAISE EXCEPTION 'invalid value for parameter "newstop": % is before %', v_newstop, v_moment
            USING ERRCODE = '22023';
    END IF;

    PERFORM zk_require_added(v_part.idsessions, v_summa, v_newstop);
    SELECT s.idclients INTO v_client FROM sessions s WHERE s.id = v_part.idsessions;
    IF v_client IS NOT NULL THEN
        v_account := zk_lock_account(v_client, true);
        PERFORM zk_require_funds(v_account, v_summa);
    END IF;

    UPDATE sessionsadd a SET stop = v_moment, closed = 1 WHERE a.id = v_part.id;
    INSERT INTO sessionsadd (idsessions, idcomputers, start, stop, money, moment, operator)
    VALUES (v_part.idsessions, v_part.idcomputers, v_part.start, v_newstop, v_summa, v_moment, v_user);
    UPDATE sessions s
       SET stop = v_newstop, payed = s.payed + v_summa
     WHERE s.id = v_part.idsessions;
    IF v_client IS NOT NULL AND v_summa > 0 THEN
        PERFORM zk_account_move(v_client, -v_summa, 'session', v_part.idsessions, v_moment, v_user);
    END IF;
END
$$;
COMMENT ON FUNCTION "SessionsAddMoney"(integer, integer, timestamp without time zone, numeric, timestamp without time zone) IS
    'Requires fnCompAdd; 42501 for managers. The current part idSessionsAdd of the session idSessions ends at moment, and a new part on the same computer, with the same start, runs from moment to newstop with money = summa (the added sum, above 0). A moment before the current part began counts as that beginning. P0002 for an unknown part or one of another session; 55000 when the part is not the current one, the session is stopped or its time ended by moment; 22023 for summa <= 0 or newstop before moment; 22004 for NULL. For a session of a prepaid account summa is taken off the account''s balance and recorded as a movement of kind session at moment: P0002 when the account is deleted, 55000 when it is switched off or blocked, ZK001 (balance too low) when the balance would fall below its zerobalance. ZK002 for a login outside the management group when moment lies further from the database''s clock than MomentToleranceMinutes; ZK003 when it lies before the last close of a shift (in the close''s own second it counts after it); ZK004 when newstop lies after the stop that all the session''s money buys from its start (zk_require_added).';
GO

CREATE OR REPLACE FUNCTION "SessionsStopIt"("idSessionsAdd" integer, "newstop" timestamp without time zone, "summa" numeric,
                                 "autostop" integer DEFAULT 0)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_user     integer := zk_caller_id();
    v_auto     smallint;
    v_may_stop boolean;
    v_summa    numeric;
    v_stop     timestamp(0) without time zone;
    v_part     sessionsadd%ROWTYPE;
    v_client   integer;
    v_refund   numeric;
    v_early    boolean;
    v_settled  timestamp(0) without time zone;
BEGIN
    PERFORM zk_require_not_manager('sessions');
    v_auto := zk_require_flag("SessionsStopIt"."autostop", 'autostop');
    v_may_stop := zk_has_right('fnCompStop');
    IF v_auto = 0 AND NOT v_may_stop THEN
        PERFORM zk_require_right('fnCompStop');
    END IF;
    v_summa := zk_require_money("SessionsStopIt"."summa", 'summa', 'not_negative');
    v_stop  := date_trunc('second', zk_require_value("SessionsStopIt"."newstop", 'newstop'));

    v_part := zk_lock_current_part("SessionsStopIt"."idSessionsAdd", NULL);
    -- The server closes the sessions whose time is up on its own; that door
    -- must not stop a session that still runs.
    IF NOT v_may_stop AND v_part.stop > localtimestamp(0) + interval '1 minute' THEN
        RAISE EXCEPTION 'permission denied: session % runs until %, and function fnCompStop is not granted to login "%"',
                v_part.idsessions, v_part.stop, session_user
            USING ERRCODE = '42501';
    END IF;
    -- The session ran no longer than its planned stop (the session list no
    -- longer showed it after that), and no part ends before it began.
    v_stop := greatest(least(v_stop, v_part.stop), v_part.moment);
    -- A session that ran its planned time ends there, however late it is
    -- closed; one ended early ends now.
    -- An early stop settles its money now, in the open shift; a session
    -- that ran its time and is closed only after a close of the shift
    -- settles in the shift that records it.
    v_early := v_stop < v_part.stop;
    IF v_early THEN
        PERFORM zk_require_moment_near(v_stop, 'newstop');
        v_settled := nullif(zk_open_shift_moment(v_stop, 'newstop'), v_stop);
    ELSE
        v_settled := zk_settlement_after_close(v_stop);
    END IF;
    PERFORM zk_require_cost(v_part.idsessions, v_stop, v_summa);

    UPDATE sessionsadd a SET stop = v_stop, closed = 1 WHERE a.id = v_part.id;
    UPDATE sessions s
       SET stop = v_stop, cost = v_summa, stopped = 1, autostop = v_auto, stopoperator = v_user,
           stoprecorded = localtimestamp(0), settled = v_settled
     WHERE s.id = v_part.idsessions
    RETURNING s.idclients, s.payed - s.cost INTO v_client, v_refund;
    IF v_early THEN
        PERFORM zk_journal_add('early_stop', v_refund, v_part.idsessions, v_part.idcomputers, v_client,
                               format('stopped at %s instead of %s', v_stop, v_part.stop));
    END IF;
    -- The unused money goes back to the account, whatever state it is in
    -- now: it is the customer's. A cost above the money paid takes nothing
    -- more; the account paid in advance and the server stops it in time.
    IF v_client IS NOT NULL AND v_refund = 'NaN'::numeric THEN
        RAISE EXCEPTION 'invalid value for parameter "summa": % for a session of account %', v_summa, v_client
            USING ERRCODE = '22023';
    END IF;
    IF v_client IS NOT NULL AND v_refund > 0 THEN
        PERFORM zk_account_move(v_client, v_refund, 'refund', v_part.idsessions, v_stop, v_user);
    END IF;
END
$$;
COMMENT ON FUNCTION "SessionsStopIt"(integer, timestamp without time zone, numeric, integer) IS
    'Stops the session whose current part is idSessionsAdd at newstop (but not after its planned stop nor before the part began), records summa as its total cost, autostop (0/1) and the caller. Requires fnCompStop; an automatic stop (autostop = 1) of a session planned to stop by one minute from now needs only a login that is not a manager. 42501 for managers. P0002 for an unknown part; 55000 when the session is stopped or the part is not its current one; 22023 for a negative summa or a bad flag; 22004 for NULL. For a session of a prepaid account, payed - summa goes back to the account''s balance when positive, recorded as a movement of kind refund at the stop, even when the account has since been deleted, switched off or blocked; a cost above payed takes nothing more from the account. A stop before the planned one must lie within MomentToleranceMinutes of the database''s clock for a login outside the management group (ZK002) and not before the last close of a shift (ZK003), and is recorded in the ledger journal with the money given back (payed - summa); a stop at the planned end that lies before the last close settles after it. ZK004 when summa lies below the cost of the time up to the stop with its traffic and pages (zk_require_cost). The database''s time of the stop is kept in stoprecorded.';
GO

CREATE OR REPLACE FUNCTION "SessionsMoveComps"("idSessionsAdd" integer, "idComp" integer)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_user integer := zk_caller_id();
    v_now  timestamp(0) without time zone;
    v_part sessionsadd%ROWTYPE;
BEGIN
    PERFORM zk_require_not_manager('sessions');
    PERFORM zk_require_right('fnCompMove');
    PERFORM zk_require_value("SessionsMoveComps"."idComp", 'idComp');

    v_part := zk_lock_current_part("SessionsMoveComps"."idSessionsAdd", NULL);
    -- Another running session on the target is fine: a swap moves the
    -- second session away in the next call.
    PERFORM 1 FROM computers c WHERE c.id = "SessionsMoveComps"."idComp" AND c.isdelete = 0 FOR SHARE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'computer % does not exist', "SessionsMoveComps"."idComp"
            USING ERRCODE = 'P0002';
    END IF;
    IF v_part.idcomputers = "SessionsMoveComps"."idComp" THEN
        RAISE EXCEPTION 'session % is already on computer %', v_part.idsessions, v_part.idcomputers
            USING ERRCODE = '22023';
    END IF;
    -- two moves within one second leave an empty part behind, never a
    -- part that ends before it began; cut to the second as the session list
    -- cuts its moment, so that a reload right after the move finds the new
    -- part (rounding could put it in the next second)
    v_now := greatest(date_trunc('second', localtimestamp), v_part.moment);
    IF v_part.stop <= v_now THEN
        RAISE EXCEPTION 'session % is over: its time ended at %', v_part.idsessions, v_part.stop
            USING ERRCODE = '55000';
    END IF;

    UPDATE sessionsadd a SET stop = v_now, closed = 1 WHERE a.id = v_part.id;
    INSERT INTO sessionsadd (idsessions, idcomputers, start, stop, money, moment, operator)
    VALUES (v_part.idsessions, "SessionsMoveComps"."idComp", v_part.start, v_part.stop, 0, v_now, v_user);
    PERFORM zk_journal_add('move', 0, v_part.idsessions, v_part.idcomputers, NULL,
                           format('to computer %s', (SELECT c.number FROM computers c
                                                      WHERE c.id = "SessionsMoveComps"."idComp")));
END
$$;
COMMENT ON FUNCTION "SessionsMoveComps"(integer, integer) IS
    'Requires fnCompMove; 42501 for managers. Moves the session whose current part is idSessionsAdd to the computer idComp: the part ends now and a new part with the same start and planned stop and no money runs on idComp from now, recorded in the ledger journal. The target may still hold another session (the first half of a swap). P0002 for an unknown part or computer; 55000 when the session is stopped, its time is over or the part is not its current one; 22023 for a move onto the computer it is on; 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "SessionsSwapComps"("idSessionsAddA" integer, "idSessionsAddB" integer)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_a sessionsadd%ROWTYPE;
    v_b sessionsadd%ROWTYPE;
BEGIN
    PERFORM zk_require_not_manager('sessions');
    PERFORM zk_require_right('fnCompMove');
    PERFORM zk_require_value("SessionsSwapComps"."idSessionsAddA", 'idSessionsAddA');
    PERFORM zk_require_value("SessionsSwapComps"."idSessionsAddB", 'idSessionsAddB');
    -- Lock in one order, so that two desks swapping the same pair wait for each other.
    IF "SessionsSwapComps"."idSessionsAddA" < "SessionsSwapComps"."idSessionsAddB" THEN
        v_a := zk_lock_current_part("SessionsSwapComps"."idSessionsAddA", NULL);
        v_b := zk_lock_current_part("SessionsSwapComps"."idSessionsAddB", NULL);
    ELSE
        v_b := zk_lock_current_part("SessionsSwapComps"."idSessionsAddB", NULL);
        v_a := zk_lock_current_part("SessionsSwapComps"."idSessionsAddA", NULL);
    END IF;
    IF v_a.idsessions = v_b.idsessions THEN
        RAISE EXCEPTION 'both parts belong to session %', v_a.idsessions
            USING ERRCODE = '22023';
    END IF;
    -- Either session may have ended meanwhile: then its move raises and neither moves.
    PERFORM "SessionsMoveComps"(v_a.id, v_b.idcomputers);
    PERFORM "SessionsMoveComps"(v_b.id, v_a.idcomputers);
END
$$;
COMMENT ON FUNCTION "SessionsSwapComps"(integer, integer) IS
    'Requires fnCompMove; 42501 for managers. Swaps the computers of the two running sessions whose current parts are idSessionsAddA and idSessionsAddB, all or nothing: each moves as SessionsMoveComps moves it. P0002 for an unknown part; 55000 when either session is stopped, its time is over or a part is not its current one; 22023 for two parts of one session; 22004 for NULL.';
GO
