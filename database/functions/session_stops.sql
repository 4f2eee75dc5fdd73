-- Sessions whose time is up are stopped by the database itself, at their
-- planned stop: at every logon and on every tick of a staff desk, whichever
-- desk it is and however long no desk was there. The desk only observes
-- them; a crash, kill -9 or the time between two operators leaves no
-- session running past its end and no account without its refund.

CREATE OR REPLACE FUNCTION zk_registry_number(k text, fallback double precision)
RETURNS double precision
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_text text;
BEGIN
    -- a missing key has the default the program assumes
    v_text := btrim(coalesce((SELECT r.value FROM registry r WHERE r.key = k),
                             (SELECT d.value FROM registrydefaults d WHERE d.key = k)));
    IF v_text ~ '^-?[0-9]+([.,][0-9]+)?$' THEN
        -- the desk takes a decimal comma as a point
        RETURN replace(v_text, ',', '.')::double precision;
    END IF;
    RETURN fallback;
END
$$;
COMMENT ON FUNCTION zk_registry_number(text, double precision) IS
    'The store key k read as a decimal number (with a point or a comma), its default from registrydefaults when the key is missing, and fallback (what the desk reads such a text as) when it is no plain decimal number.';
GO

CREATE OR REPLACE FUNCTION zk_session_cost(id_session integer, at_stop timestamp without time zone)
RETURNS numeric
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_s        sessions%ROWTYPE;
    v_tariff   jsonb;
    v_options  jsonb := zk_pricing_options();
    v_span     double precision;
    v_time     double precision := 0;
    -- the desk refuses to run with no number here, so it never prices by it
    v_per_mb   double precision := zk_registry_number('TrafficByteInMB', 0);
    v_usage    double precision;
BEGIN
    SELECT * INTO v_s FROM sessions s WHERE s.id = id_session;
    IF v_s.idtarifs <> 0 THEN
        v_tariff := coalesce(v_s.tariff, zk_tariff_snapshot(v_s.idtarifs));
        v_span := zk_discounted_price(zk_cost_of_span(v_tariff, v_options, zk_session_vip(id_session),
                                                      least(at_stop, v_s.stop), v_s.start),
                                      v_s.discount);
        -- a packet costs its price, unless the club gives change for one
        -- used for less than it cost
        IF v_s.whole <> 0 AND (NOT coalesce((v_options ->> 'EnableChangeForPackets')::boolean, false)
                               OR v_s.payed::double precision <= v_span) THEN
            v_time := v_s.payed::double precision;
        ELSE
            v_time := v_span;
        END IF;
    END IF;
    v_usage := v_s.printed * zk_registry_number('printers\DefaultPrinter', 1)
               + CASE WHEN v_per_mb = 0 THEN 0
                      ELSE v_s.traffic * zk_registry_number('TrafficCost', 0) / v_per_mb END;
    RETURN round(zk_round_money(coalesce((v_tariff ->> 'roundmoney')::double precision, 0), 1,
                                v_time + v_usage)::numeric, 4);
END
$$;
COMMENT ON FUNCTION zk_session_cost(integer, timestamp without time zone) IS
    'The cost of the session id_session if it ends at at_stop (not after its planned stop), as the desk prices it: the time by the tariff and less the account''s discount it was sold at (a packet at its price), the pages and the traffic at the club''s prices, rounded up to the tariff''s money step.';
GO

CREATE OR REPLACE FUNCTION zk_stop_overdue(upto timestamp without time zone)
RETURNS TABLE (id_session integer, id_comp integer, cost numeric, refund numeric)
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_user    integer := zk_caller_id();
    v_due     record;
    v_cost    numeric;
    v_client  integer;
    v_owed    boolean;
    v_refund  numeric;
    v_settled timestamp(0) without time zone;
BEGIN
    -- A session another transaction holds (money being added, a stop by
    -- hand) is left to it, or to the next tick.
    FOR v_due IN
        SELECT s.id AS id_session, a.id AS id_part, a.idcomputers, a.stop
          FROM sessionsadd a JOIN sessions s ON s.id = a.idsessions
         WHERE a.closed = 0 AND s.stopped = 0 AND a.stop <= upto
         ORDER BY a.stop, s.id
           FOR UPDATE OF s SKIP LOCKED
    LOOP
        v_cost := zk_session_cost(v_due.id_session, v_due.stop);
        SELECT s.idclients, s.postpay = 1 AND s.idclients IS NULL INTO v_client, v_owed
          FROM sessions s WHERE s.id = v_due.id_session;
        v_settled := zk_settlement_after_close(v_due.stop);
        UPDATE sessionsadd a SET closed = 1 WHERE a.id = v_due.id_part;
        UPDATE sessions s
           SET cost = v_cost, stopped = 1, autostop = 1, stopoperator = v_user,
               stoprecorded = localtimestamp(0), owed = v_owed::integer, settled = v_settled
         WHERE s.id = v_due.id_session
        RETURNING s.payed - s.cost INTO v_refund;
        IF v_client IS NOT NULL AND v_refund > 0 THEN
            PERFORM zk_account_move(v_client, v_refund, 'refund', v_due.id_session,
                                    coalesce(v_settled, v_due.stop), v_user);
        END IF;
        IF v_owed THEN
            PERFORM zk_journal_add('owed', v_cost, v_due.id_session, v_due.idcomputers, NULL,
                                   format('post-paid session ended at %s with no desk to settle it', v_due.stop));
        END IF;
        id_session := v_due.id_session;
        id_comp := v_due.idcomputers;
        cost := v_cost;
        refund := greatest(v_refund, 0);
        RETURN NEXT;
    END LOOP;
END
$$;
COMMENT ON FUNCTION zk_stop_overdue(timestamp without time zone) IS
    'Stops every running session whose planned stop lies at or before upto, at that stop, with the cost zk_session_cost gives, as an automatic stop by the calling login: an account gets payed - cost back when positive; a guest''s post-paid session records its cost as owed (not as cash) and in the ledger journal; the money of a stop that lies before the last close settles after it. Skips sessions that another transaction holds. Returns the sessions stopped.';
GO

CREATE OR REPLACE FUNCTION "SessionsStopOverdue"("now" timestamp without time zone)
RETURNS TABLE ("idSessions" integer, "idComp" integer, "cost" numeric, "refund" numeric)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_now timestamp(0) without time zone;
BEGIN
    PERFORM zk_caller_id();
    -- the desk's clock follows the database's; a moment further off would
    -- end sessions before their time
    v_now := zk_require_moment("SessionsStopOverdue"."now", 'now');
    RETURN QUERY SELECT o.id_session, o.id_comp, o.cost, o.refund FROM zk_stop_overdue(v_now) o;
END
$$;
COMMENT ON FUNCTION "SessionsStopOverdue"(timestamp without time zone) IS
    'Any Zelkar login. Stops every session whose planned stop lies at or before now (zk_stop_overdue), the sessions that SessionsSelect(now) no longer returns, and returns them: idSessions, idComp (the computer it was on), cost and the refund given to its account. ZK002 for a login outside the management group when now lies further from the database''s clock than MomentToleranceMinutes; 22004 for NULL. The desk calls it on every tick and observes the sessions it stopped.';
GO
