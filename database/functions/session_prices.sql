-- The database checks every price a desk sends against the tariff, by the
-- same engine the desk prices with (pricing.sql): time sold never goes
-- beyond what its money buys, a packet never below its price, a stop never
-- below the cost of the time used with its traffic and pages. A session is
-- priced by the tariff as it was sold, kept with it, so that a change of the
-- tariff reaches the next session and never time already sold.

CREATE OR REPLACE FUNCTION zk_computer_vip(id_comp integer)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
    SELECT coalesce((SELECT c.isvip = 1 FROM computers c WHERE c.id = id_comp), false)
$$;
COMMENT ON FUNCTION zk_computer_vip(integer) IS
    'Whether the computer id_comp is a VIP computer, whose time costs the VIP surcharge more.';
GO

CREATE OR REPLACE FUNCTION zk_session_vip(id_session integer)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
    -- the computer the session is on now, or was on last
    SELECT coalesce((SELECT zk_computer_vip(a.idcomputers) FROM sessionsadd a
                      WHERE a.idsessions = id_session
                      ORDER BY a.moment DESC, a.id DESC LIMIT 1), false)
$$;
COMMENT ON FUNCTION zk_session_vip(integer) IS
    'Whether the session id_session is on a VIP computer: the computer of its latest part.';
GO

CREATE OR REPLACE FUNCTION zk_off_tariff(what text)
RETURNS void
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    RAISE EXCEPTION '%', what
        USING ERRCODE = 'ZK004', HINT = 'The desk may price by a tariff changed since its logon: log on again.';
END
$$;
COMMENT ON FUNCTION zk_off_tariff(text) IS
    'Raises ZK004 (a price, stop or cost that the tariff does not give) with the text what.';
GO

CREATE OR REPLACE FUNCTION zk_packet_sale_price(tariff jsonb, id_comp integer, whole integer, discount integer)
RETURNS numeric
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
    SELECT round(zk_discounted_price(zk_packet_price(tariff, zk_pricing_options(), whole, zk_computer_vip(id_comp)),
                                     discount)::numeric, 2)
$$;
COMMENT ON FUNCTION zk_packet_sale_price(jsonb, integer, integer, integer) IS
    'What the packet whole of the tariff snapshot costs on computer id_comp (with the VIP surcharge there) for an account with discount percent off (0 for a guest), to the cent: the least a sale of it pays.';
GO

CREATE OR REPLACE FUNCTION "SessionsPacketPrice"("idClients" integer, "idComp" integer, "idTarif" integer,
                                                 "whole" integer)
RETURNS TABLE ("price" numeric, "discount" integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_account  accounts%ROWTYPE;
    v_discount integer := 0;
BEGIN
    PERFORM zk_require_right('fnCompStart');
    IF coalesce("SessionsPacketPrice"."idClients", 0) <> 0 THEN
        SELECT * INTO v_account FROM accounts a
         WHERE a.id = "SessionsPacketPrice"."idClients" AND a.isdelete = 0;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'account % does not exist', "SessionsPacketPrice"."idClients"
                USING ERRCODE = 'P0002';
        END IF;
        v_discount := zk_account_discount(v_account);
    END IF;
    IF NOT EXISTS (SELECT 1 FROM computers c WHERE c.id = "SessionsPacketPrice"."idComp" AND c.isdelete = 0) THEN
        RAISE EXCEPTION 'computer % does not exist', "SessionsPacketPrice"."idComp"
            USING ERRCODE = 'P0002';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM tarifs t JOIN tarifsvariants v ON v.idtarifs = t.id
                    WHERE t.id = "SessionsPacketPrice"."idTarif" AND t.isdelete = 0
                      AND v.id = "SessionsPacketPrice"."whole" AND v.ispacket = 1) THEN
        RAISE EXCEPTION 'variant % is no packet of a tariff % on sale', "SessionsPacketPrice"."whole",
                "SessionsPacketPrice"."idTarif"
            USING ERRCODE = 'P0002';
    END IF;
    RETURN QUERY SELECT zk_packet_sale_price(zk_tariff_snapshot("SessionsPacketPrice"."idTarif"),
                                             "SessionsPacketPrice"."idComp", "SessionsPacketPrice"."whole",
                                             v_discount),
                        v_discount;
END
$$;
COMMENT ON FUNCTION "SessionsPacketPrice"(integer, integer, integer, integer) IS
    'What the packet whole of the tariff idTarif costs on the computer idComp for the account idClients (0 for a guest) as the tariff and the account''s discount are now: price, to the cent, is what SessionsGo takes for it at the least (zk_packet_sale_price), and discount the percent off it counted with (zk_account_discount). Requires fnCompStart; P0002 for an unknown or deleted account, computer or tariff, or a whole that is no packet of the tariff.';
GO

CREATE OR REPLACE FUNCTION zk_require_sale(tariff jsonb, id_comp integer, whole integer, postpay smallint,
                                           payed numeric, start timestamp without time zone,
                                           stop timestamp without time zone, discount integer)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_options jsonb := zk_pricing_options();
    v_vip     boolean := zk_computer_vip(id_comp);
    v_packet  jsonb;
    v_length  bigint;
    v_price   numeric;
    v_bought  timestamp without time zone;
BEGIN
    IF whole <> 0 THEN
        -- the engine takes the last packet of that id
        SELECT e.v INTO v_packet FROM jsonb_array_elements(tariff -> 'variants') WITH ORDINALITY e (v, n)
         WHERE (e.v ->> 'id')::integer = whole AND (e.v ->> 'ispacket')::boolean
         ORDER BY e.n DESC LIMIT 1;
        v_price := zk_packet_sale_price(tariff, id_comp, whole, discount);
        IF round(payed, 2) < v_price THEN
            PERFORM zk_off_tariff(format('the packet costs %s, not %s', v_price, payed));
        END IF;
        -- the packet's window: from its start to its stop, the whole day when they meet
        v_length := ((v_packet ->> 'stop')::bigint % 86400000) - ((v_packet ->> 'start')::bigint % 86400000);
        IF v_length <= 0 THEN
            v_length := v_length + 86400000;
        END IF;
        IF stop - start > v_length * interval '1 millisecond' + interval '1 second' THEN
            PERFORM zk_off_tariff(format('the packet lasts %s, not %s', v_length * interval '1 millisecond',
                                         stop - start));
        END IF;
    ELSIF postpay = 0 THEN
        v_bought := zk_time_for_money_stop(tariff, v_options, v_vip,
                                           zk_money_before_discount(payed::double precision, discount), start);
        IF stop > v_bought THEN
            PERFORM zk_off_tariff(format('%s buys time until %s, not until %s', payed, v_bought, stop));
        END IF;
    END IF;
END
$$;
COMMENT ON FUNCTION zk_require_sale(jsonb, integer, integer, smallint, numeric, timestamp without time zone, timestamp without time zone, integer) IS
    'Raises ZK004 when a sale on computer id_comp at tariff, to an account with discount percent off (0 for a guest), is not what the tariff gives: a packet (whole) paid below its discounted price (to the cent) or lasting longer than its window, or a prepaid sum whose stop lies after the one that payed buys from start at the discount. A post-paid session is priced at its stop.';
GO

CREATE OR REPLACE FUNCTION zk_require_cost(id_session integer, stop timestamp without time zone, summa numeric)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_cost numeric := round(zk_session_cost(id_session, stop), 2);
BEGIN
    IF round(summa, 2) < v_cost THEN
        PERFORM zk_off_tariff(format('session %s costs %s up to %s, not %s', id_session, v_cost, stop, summa));
    END IF;
END
$$;
COMMENT ON FUNCTION zk_require_cost(integer, timestamp without time zone, numeric) IS
    'Raises ZK004 when summa, the cost a desk records at the stop of the session id_session, lies below (to the cent) what the time up to stop costs by the tariff it was sold at, with its traffic and pages (zk_session_cost).';
GO

CREATE OR REPLACE FUNCTION zk_require_added(id_session integer, summa numeric, newstop timestamp without time zone)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_s      sessions%ROWTYPE;
    v_bought timestamp without time zone;
BEGIN
    SELECT * INTO v_s FROM sessions s WHERE s.id = id_session;
    -- a packet and a post-paid session are not bought by the sum
    IF v_s.idtarifs = 0 OR v_s.whole <> 0 OR v_s.postpay <> 0 THEN
        RETURN;
    END IF;
    -- the desk prices the whole session from its start, by the tariff it was sold at
    v_bought := zk_time_for_money_stop(coalesce(v_s.tariff, zk_tariff_snapshot(v_s.idtarifs)), zk_pricing_options(),
                                       zk_session_vip(id_session),
                                       zk_money_before_discount((v_s.payed + summa)::double precision, v_s.discount),
                                       v_s.start);
    IF newstop > v_bought THEN
        PERFORM zk_off_tariff(format('%s in all buys session %s time until %s, not until %s', v_s.payed + summa,
                                     id_session, v_bought, newstop));
    END IF;
END
$$;
COMMENT ON FUNCTION zk_require_added(integer, numeric, timestamp without time zone) IS
    'Raises ZK004 when newstop, the stop a desk sets after adding summa to the prepaid sum session id_session, lies after the stop that all its money buys from its start by the tariff and at the discount it was sold at.';
GO
