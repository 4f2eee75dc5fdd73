-- The cashier's shift: the money taken at the desk since the last close,
-- and the closes themselves.
--
-- A shift runs from the moment of the last close (excluded) to the moment
-- of its own close (included). Cash at the desk comes from sessions of
-- guests (paid parts in, money given back or taken at the stop), goods,
-- and money paid onto accounts or back from them; sessions paid from an
-- account move no cash.

CREATE OR REPLACE FUNCTION zk_last_shift_point(upto timestamp without time zone)
RETURNS timestamp without time zone
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
    -- before the first close the shift began with the club's first money
    SELECT coalesce(
        (SELECT max(s.moment) FROM shifts s WHERE s.moment <= upto),
        (SELECT least(min(x.moment), upto) - interval '1 second' FROM (
             SELECT min(p.moment) AS moment FROM sessionsadd p
             UNION ALL SELECT min(p.stop) FROM sessions p WHERE p.stopped = 1
             UNION ALL SELECT min(g.moment) FROM servicessold g
             UNION ALL SELECT min(m.moment) FROM accountsmoney m) x))
$$;
COMMENT ON FUNCTION zk_last_shift_point(timestamp without time zone) IS
    'The moment of the last shift close at or before upto; before the first close, one second before the first money the club took (upto when there is none).';
GO

CREATE OR REPLACE FUNCTION zk_shift_figures(after_moment timestamp without time zone,
                                            upto timestamp without time zone)
RETURNS TABLE (sessions numeric, service numeric, traffic bigint, printed bigint,
               accountspay numeric, accountsreturn numeric)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    -- the cash is counted as the period report counts it, so that both always agree
    WITH cash AS (
        SELECT c.kind, sum(c.summa) AS summa
          FROM zk_report_cash(after_moment, upto) c
         GROUP BY c.kind
    ), usage AS (
        -- usage belongs to the shift that charged it, not to the one the
        -- session happens to stop in
        SELECT coalesce(sum(u.traffic), 0)::bigint AS traffic,
               coalesce(sum(u.printed), 0)::bigint AS printed
          FROM sessionsusage u JOIN sessions s ON s.id = u.idsessions
         WHERE s.idclients IS NULL AND s.idtarifs <> 0
           AND u.recorded > after_moment AND u.recorded <= upto
    )
    SELECT coalesce((SELECT c.summa FROM cash c WHERE c.kind = 'time'), 0),
           coalesce((SELECT c.summa FROM cash c WHERE c.kind = 'goods'), 0),
           t.traffic,
           t.printed,
           coalesce((SELECT c.summa FROM cash c WHERE c.kind = 'pay'), 0),
           coalesce((SELECT -c.summa FROM cash c WHERE c.kind = 'return'), 0)
      FROM usage t;
END
$$;
COMMENT ON FUNCTION zk_shift_figures(timestamp without time zone, timestamp without time zone) IS
    'The cash of the desk in (after_moment, upto], as zk_report_cash counts it: sessions of guests (parts paid, plus cost - payed of those stopped; repairs take none), goods sold, the traffic bytes and pages charged to guests'' sessions in it (by the database''s time of the charge), money paid onto accounts and paid back from them (both not below 0).';
GO

CREATE OR REPLACE FUNCTION "ReportCurrent"("NewShiftPoint" timestamp without time zone)
RETURNS TABLE ("time" numeric, service numeric, traffic bigint, printed bigint,
               "LastShiftPoint" timestamp without time zone, accountspay numeric, accountsreturn numeric,
               cents bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_upto  timestamp(0) without time zone;
    v_after timestamp without time zone;
BEGIN
    PERFORM zk_require_right('fnCurrentReport');
    v_upto := date_trunc('second', zk_require_value("ReportCurrent"."NewShiftPoint", 'NewShiftPoint'));
    v_after := zk_last_shift_point(v_upto);
    RETURN QUERY
        SELECT f.sessions, f.service, f.traffic, f.printed, v_after, f.accountspay, f.accountsreturn,
               (round(f.sessions + f.service + f.accountspay - f.accountsreturn, 2) * 100)::bigint
          FROM zk_shift_figures(v_after, v_upto) f;
END
$$;
COMMENT ON FUNCTION "ReportCurrent"(timestamp without time zone) IS
    'Requires fnCurrentReport. The figures of the shift that a close at NewShiftPoint would end: time (cash of guests'' sessions, their traffic and pages included), service (goods), traffic (bytes) and printed (pages) of the guests'' sessions stopped in it, LastShiftPoint (where it began), accountspay and accountsreturn (money paid onto and back from accounts), and cents: the cash to hand over in whole cents (half a cent rounded away from zero), the figure a close must give. 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "ReportCurrentInsert"("moment" timestamp without time zone, "summa" numeric,
                                                 "comment" text,
                                                 "ShiftPoint" timestamp without time zone DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_user    integer := zk_caller_id();
    v_moment  timestamp(0) without time zone;
    v_summa   numeric;
    v_comment text := coalesce("ReportCurrentInsert"."comment", '');
    v_after   timestamp without time zone;
    v_cash    numeric;
BEGIN
    PERFORM zk_require_right('fnCurrentReport');
    IF zk_has_right('fnRemoteControl') THEN
        RAISE EXCEPTION 'permission denied: a login with fnRemoteControl does not close shifts'
            USING ERRCODE = '42501';
    END IF;
    v_moment := zk_require_moment("ReportCurrentInsert"."moment", 'moment');
    v_summa := zk_require_money("ReportCurrentInsert"."summa", 'summa', 'signed');
    IF length(v_comment) > 1000 THEN
        RAISE EXCEPTION 'invalid value for parameter "comment": longer than 1000 characters'
            USING ERRCODE = '22023';
    END IF;

    -- one close at a time: a second desk waits here and then sees this one
    LOCK TABLE shifts IN SHARE ROW EXCLUSIVE MODE;
    v_after := zk_last_shift_point(v_moment);
    IF EXISTS (SELECT 1 FROM shifts s WHERE s.moment >= v_moment) THEN
        RAISE EXCEPTION 'the shift was closed at % already', (SELECT max(s.moment) FROM shifts s)
            USING ERRCODE = '55000';
    END IF;
    IF "ReportCurrentInsert"."ShiftPoint" IS NOT NULL
       AND date_trunc('second', "ReportCurrentInsert"."ShiftPoint") <> v_after THEN
        RAISE EXCEPTION 'the shift that began at % was closed meanwhile', "ReportCurrentInsert"."ShiftPoint"
            USING ERRCODE = '55000';
    END IF;
    -- the sum handed over is the shift's cash as the database counts it
    SELECT f.sessions + f.service + f.accountspay - f.accountsreturn INTO v_cash
      FROM zk_shift_figures(v_after, v_moment) f;
    IF round(v_cash, 2) <> round(v_summa, 2) THEN
        RAISE EXCEPTION 'the shift''s money changed since the report was read: % now, % given', round(v_cash, 2), v_summa
            USING ERRCODE = '40001';
    END IF;

    INSERT INTO shifts (moment, summa, comment, operator) VALUES (v_moment, round(v_cash, 4), v_comment, v_user);
    INSERT INTO journalop (moment, idusers, action) VALUES (v_moment, v_user, 'shift');
    PERFORM zk_journal_add('shift_closed', v_cash, NULL, NULL, NULL, v_comment);
END
$$;
COMMENT ON FUNCTION "ReportCurrentInsert"(timestamp without time zone, numeric, text, timestamp without time zone) IS
    'Requires fnCurrentReport and not fnRemoteControl (42501). Closes the shift at moment (to the second; ZK002 when too far from the database''s clock for a login outside the management group): records summa, which must equal the shift''s cash to the cent (40001 otherwise, e.g. money taken meanwhile), and comment (at most 1000 characters, 22023), and writes the close to the operators'' journal and the ledger journal. When ShiftPoint is given it must be the start of the shift being closed (55000 when another desk closed it meanwhile); 55000 when a close at or after moment exists. 22004 for NULL moment or summa.';
GO

CREATE OR REPLACE FUNCTION "JournalOpSelect"()
RETURNS TABLE (operator text, moment timestamp without time zone)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    IF NOT (zk_has_right('fnMainReport') OR zk_has_right('fnCurrentReport')) THEN
        RAISE EXCEPTION 'permission denied: JournalOpSelect requires fnMainReport or fnCurrentReport'
            USING ERRCODE = '42501';
    END IF;
    RETURN QUERY
        SELECT u.name, j.moment FROM journalop j JOIN users u ON u.id = j.idusers
         WHERE j.action = 'shift'
         ORDER BY j.moment DESC, j.id DESC;
END
$$;
COMMENT ON FUNCTION "JournalOpSelect"() IS
    'Requires fnMainReport or fnCurrentReport (42501). The shift closes of the operators'' journal, newest first: the login that closed and the moment.';
GO
