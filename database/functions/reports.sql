-- The period report: lists for its filters and one result set per section.
--
-- A period runs from begin (excluded) to end (included), the way a shift
-- runs from one close to the next, so the report of a shift's period agrees
-- with the shift's own figures. An operator filter that is NULL or blank
-- means every operator and names a login as written (deleted logins too); a
-- computer filter that is NULL means every computer.

CREATE OR REPLACE FUNCTION zk_require_period(period_begin timestamp without time zone,
                                             period_end timestamp without time zone)
RETURNS void
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_value(period_begin, 'begin'), zk_require_value(period_end, 'end');
    IF period_end < period_begin THEN
        RAISE EXCEPTION 'invalid period: its end % lies before its start %', period_end, period_begin
            USING ERRCODE = '22023';
    END IF;
END
$$;
COMMENT ON FUNCTION zk_require_period(timestamp without time zone, timestamp without time zone) IS
    'Raises 22004 when begin or end is NULL and 22023 when end lies before begin.';
GO

CREATE OR REPLACE FUNCTION zk_require_report(period_begin timestamp without time zone,
                                             period_end timestamp without time zone)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_right('fnMainReport');
    PERFORM zk_require_period(period_begin, period_end);
END
$$;
COMMENT ON FUNCTION zk_require_report(timestamp without time zone, timestamp without time zone) IS
    'Raises 42501 unless the calling login holds fnMainReport, and what zk_require_period raises for the period.';
GO

CREATE OR REPLACE FUNCTION zk_report_operator(operator_name text)
RETURNS text
LANGUAGE sql IMMUTABLE
SET search_path = public, pg_temp
AS $$
    SELECT CASE WHEN btrim(coalesce(operator_name, '')) = '' THEN NULL ELSE operator_name END
$$;
COMMENT ON FUNCTION zk_report_operator(text) IS
    'The login an operator filter names, or NULL for every operator (a NULL or blank filter).';
GO

CREATE OR REPLACE FUNCTION zk_report_cash_moments(period_begin timestamp without time zone,
                                                  period_end timestamp without time zone)
RETURNS TABLE (kind text, idcomputers integer, idusers integer, summa numeric,
               moment timestamp without time zone)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    -- a guest pays each part at the desk and settles the rest at the stop
    SELECT 'time'::text, p.idcomputers, p.operator, p.money, coalesce(p.paid, p.moment)
      FROM sessionsadd p JOIN sessions s ON s.id = p.idsessions
     WHERE s.idclients IS NULL AND s.idtarifs <> 0
       AND coalesce(p.paid, p.moment) > period_begin AND coalesce(p.paid, p.moment) <= period_end
    UNION ALL
    -- a post-paid session that nobody settled owes its cost: no cash came in
    SELECT 'time', s.idcomputers, coalesce(s.stopoperator, s.operator), s.cost - s.payed, coalesce(s.settled, s.stop)
      FROM sessions s
     WHERE s.idclients IS NULL AND s.stopped = 1 AND s.idtarifs <> 0 AND s.cost <> s.payed
       AND s.owed = 0
       AND coalesce(s.settled, s.stop) > period_begin AND coalesce(s.settled, s.stop) <= period_end
    UNION ALL
    -- time bought from an account moves no cash: the top-up did
    SELECT 'accounttime', p.idcomputers, p.operator, p.money, coalesce(p.paid, p.moment)
      FROM sessionsadd p JOIN sessions s ON s.id = p.idsessions
     WHERE s.idclients IS NOT NULL
       AND coalesce(p.paid, p.moment) > period_begin AND coalesce(p.paid, p.moment) <= period_end
    UNION ALL
    SELECT 'goods', NULL::integer, g.operator, g.summa, g.moment
      FROM servicessold g
     WHERE g.moment > period_begin AND g.moment <= period_end
    UNION ALL
    SELECT m.kind, NULL::integer, m.operator, m.summa, m.moment
      FROM accountsmoney m
     WHERE m.kind IN ('pay', 'return')
       AND m.moment > period_begin AND m.moment <= period_end;
END
$$;
COMMENT ON FUNCTION zk_report_cash_moments(timestamp without time zone, timestamp without time zone) IS
    'Every movement of money in (begin, end] and the moment it counts at: kind time (guests'' session parts when paid, and cost - payed of guests'' sessions stopped, when settled, but for a post-paid cost owed), accounttime (session parts paid from an account, no cash), goods, pay and return (money paid onto and back from accounts, signed), with the computer (NULL for goods and accounts) and the operator.';
GO

CREATE OR REPLACE FUNCTION zk_report_cash(period_begin timestamp without time zone,
                                          period_end timestamp without time zone)
RETURNS TABLE (kind text, idcomputers integer, idusers integer, summa numeric)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
    SELECT c.kind, c.idcomputers, c.idusers, c.summa FROM zk_report_cash_moments(period_begin, period_end) c
$$;
COMMENT ON FUNCTION zk_report_cash(timestamp without time zone, timestamp without time zone) IS
    'zk_report_cash_moments without the moments: what the totals of a period sum.';
GO

CREATE OR REPLACE FUNCTION zk_report_use(period_begin timestamp without time zone,
                                         period_end timestamp without time zone)
RETURNS TABLE (idcomputers integer, idsessions integer, idusers integer,
               used_from timestamp without time zone, used_to timestamp without time zone)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    -- each part of a session covers the time from its sale to its stop; repairs are no use
    RETURN QUERY
    SELECT p.idcomputers, p.idsessions, p.operator,
           greatest(p.moment, period_begin), least(p.stop, period_end)
      FROM sessionsadd p JOIN sessions s ON s.id = p.idsessions
     WHERE tsrange(p.moment, p.stop, '[)') && tsrange(period_begin, period_end, '(]')
       AND s.idtarifs <> 0;
END
$$;
COMMENT ON FUNCTION zk_report_use(timestamp without time zone, timestamp without time zone) IS
    'The paid use of computers in (begin, end]: every part of a session not on the repair tariff that overlaps the period, with its computer, session and the operator who sold it, cut to the period.';
GO

CREATE OR REPLACE FUNCTION "spzk_Operators"("begin" timestamp without time zone,
                                            "end" timestamp without time zone)
RETURNS TABLE (operator text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_begin timestamp without time zone := "spzk_Operators"."begin";
    v_end   timestamp without time zone := "spzk_Operators"."end";
BEGIN
    PERFORM zk_require_report(v_begin, v_end);
    RETURN QUERY
        SELECT u.name
          FROM users u
         WHERE u.id IN (SELECT c.idusers FROM zk_report_cash(v_begin, v_end) c
                        UNION SELECT s.operator FROM sessions s
                               WHERE s.start > v_begin AND s.start <= v_end
                        UNION SELECT j.idusers FROM journalop j
                               WHERE j.moment > v_begin AND j.moment <= v_end)
         ORDER BY u.name;
END
$$;
COMMENT ON FUNCTION "spzk_Operators"(timestamp without time zone, timestamp without time zone) IS
    'Requires fnMainReport. The logins (deleted ones too) that took money, started a session or came to the desk in (begin, end], by name. 22023 when end lies before begin, 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "spzk_Computers"()
RETURNS TABLE (number integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_require_right('fnMainReport');
    RETURN QUERY SELECT c.number FROM computers c WHERE c.isdelete = 0 ORDER BY c.number;
END
$$;
COMMENT ON FUNCTION "spzk_Computers"() IS
    'Requires fnMainReport. The numbers of the club computers not removed, in order.';
GO

CREATE OR REPLACE FUNCTION "spzk_repGeneral"("begin" timestamp without time zone,
                                             "end" timestamp without time zone,
                                             "OperatorName" text DEFAULT NULL,
                                             "CompNumber" integer DEFAULT NULL)
RETURNS TABLE (section text, name text, count bigint, minutes bigint, summa numeric, currency text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_begin    timestamp without time zone := "spzk_repGeneral"."begin";
    v_end      timestamp without time zone := "spzk_repGeneral"."end";
    v_operator text := zk_report_operator("spzk_repGeneral"."OperatorName");
    v_comp     integer := "spzk_repGeneral"."CompNumber";
    v_currency text;
BEGIN
    PERFORM zk_require_report(v_begin, v_end);
    SELECT r.value INTO v_currency FROM registry r WHERE r.key = 'Currency';
    v_currency := coalesce(v_currency, '$');
    RETURN QUERY
        WITH cash AS (
            SELECT c.kind, c.summa, k.number, u.name AS login
              FROM zk_report_cash(v_begin, v_end) c
              JOIN users u ON u.id = c.idusers
              LEFT JOIN computers k ON k.id = c.idcomputers
             WHERE (v_operator IS NULL OR u.name = v_operator)
               AND (v_comp IS NULL OR k.number = v_comp)
        ), used AS (
            -- the minutes each computer was in use within the period
            SELECT k.number,
                   count(DISTINCT p.idsessions) AS sessions,
                   sum(extract(epoch FROM p.used_to - p.used_from))::bigint / 60 AS minutes
              FROM zk_report_use(v_begin, v_end) p
              JOIN computers k ON k.id = p.idcomputers
              JOIN users u ON u.id = p.idusers
             WHERE (v_operator IS NULL OR u.name = v_operator)
               AND (v_comp IS NULL OR k.number = v_comp)
             GROUP BY k.number
        ), kinds (kind, position) AS (
            VALUES ('time', 1), ('goods', 2), ('pay', 3), ('return', 4), ('accounttime', 6)
        )
        SELECT r.section, r.name, r.count, r.minutes, r.summa, v_currency
          FROM (SELECT 'income' AS section, 1 AS place, x.position AS sortkey, x.kind AS name,
                       x.count, NULL::bigint AS minutes, x.summa
                  FROM (SELECT k.kind, k.position, count(c.kind) AS count, coalesce(sum(c.summa), 0) AS summa
                          FROM kinds k LEFT JOIN cash c ON c.kind = k.kind
                         GROUP BY k.kind, k.position
                        UNION ALL
                        SELECT 'total', 5, count(*), coalesce(sum(c.summa), 0)
                          FROM cash c WHERE c.kind <> 'accounttime') x
                UNION ALL
                SELECT 'computer', 2, coalesce(u.number, c.number), coalesce(u.number, c.number)::text,
                       coalesce(u.sessions, 0), coalesce(u.minutes, 0), coalesce(c.summa, 0)
                  FROM used u
                  FULL JOIN (SELECT c.number, sum(c.summa) AS summa FROM cash c
                              WHERE c.kind = 'time' GROUP BY c.number) c ON c.number = u.number
                UNION ALL
                SELECT 'operator', 3, 0, c.login, count(*), NULL::bigint, sum(c.summa)
                  FROM cash c WHERE c.kind <> 'accounttime'
                 GROUP BY c.login) r
         ORDER BY r.place, r.sortkey, r.name;
END
$$;
COMMENT ON FUNCTION "spzk_repGeneral"(timestamp without time zone, timestamp without time zone, text, integer) IS
    'Requires fnMainReport. Totals of (begin, end] with the club''s Currency on every row. section income: one row per kind (time: cash of guests'' sessions; goods; pay and return: money onto and back from accounts; total: the cash of those four; accounttime: time bought from accounts, no cash) with the number of movements and the sum; section computer: per computer number, the sessions and minutes of use within the period and the cash of guests'' time; section operator: per login, the movements and cash taken. OperatorName and CompNumber narrow every figure (goods and accounts have no computer). 22023 when end lies before begin, 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "spzk_repLogs"()
RETURNS TABLE (moment timestamp without time zone, priority integer, operator text, message text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_require_right('fnMainReport');
    RETURN QUERY
        SELECT l.moment, l.prioritet, u.name, l.message
          FROM logs l JOIN users u ON u.id = l.idusers
         ORDER BY l.moment, l.id;
END
$$;
COMMENT ON FUNCTION "spzk_repLogs"() IS
    'Requires fnMainReport. The whole database log, oldest first: moment, priority, the login that wrote it and the message.';
GO

CREATE OR REPLACE FUNCTION "spzk_repDetails"("begin" timestamp without time zone,
                                             "end" timestamp without time zone,
                                             "OperatorName" text DEFAULT NULL,
                                             "CompNumber" integer DEFAULT NULL)
RETURNS TABLE (start timestamp without time zone, stop timestamp without time zone, computer integer,
               tarif text, operator text, account text, postpay boolean, running boolean,
               payed numeric, cost numeric, traffic bigint, printed integer, description text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_begin    timestamp without time zone := "spzk_repDetails"."begin";
    v_end      timestamp without time zone := "spzk_repDetails"."end";
    v_operator text := zk_report_operator("spzk_repDetails"."OperatorName");
    v_comp     integer := "spzk_repDetails"."CompNumber";
BEGIN
    PERFORM zk_require_report(v_begin, v_end);
    RETURN QUERY
        SELECT s.start, s.stop, k.number, t.name, u.name, a.name, s.postpay = 1, s.stopped = 0,
               s.payed, s.cost, s.traffic, s.printed, s.description
          FROM sessions s
          JOIN computers k ON k.id = s.idcomputers
          JOIN tarifs t ON t.id = s.idtarifs
          JOIN users u ON u.id = s.operator
          LEFT JOIN accounts a ON a.id = s.idclients
         WHERE s.start > v_begin AND s.start <= v_end AND s.idtarifs <> 0
           AND (v_operator IS NULL OR u.name = v_operator)
           AND (v_comp IS NULL OR EXISTS (SELECT 1 FROM sessionsadd p JOIN computers pk ON pk.id = p.idcomputers
                                           WHERE p.idsessions = s.id AND pk.number = v_comp))
         ORDER BY s.start, s.id;
END
$$;
COMMENT ON FUNCTION "spzk_repDetails"(timestamp without time zone, timestamp without time zone, text, integer) IS
    'Requires fnMainReport. Every session (repairs aside) that started in (begin, end], oldest first: start, stop (planned while running), the computer it began on, tariff, operator, account (NULL for a guest), post-pay and running flags, money paid, recorded cost, traffic bytes, pages and description. CompNumber keeps sessions that used that computer. 22023 when end lies before begin, 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "spzk_repJournalOp"("begin" timestamp without time zone,
                                               "end" timestamp without time zone,
                                               "OperatorName" text DEFAULT NULL)
RETURNS TABLE (moment timestamp without time zone, operator text, action text, address text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_begin    timestamp without time zone := "spzk_repJournalOp"."begin";
    v_end      timestamp without time zone := "spzk_repJournalOp"."end";
    v_operator text := zk_report_operator("spzk_repJournalOp"."OperatorName");
BEGIN
    PERFORM zk_require_report(v_begin, v_end);
    RETURN QUERY
        SELECT j.moment, u.name, j.action, j.address
          FROM journalop j JOIN users u ON u.id = j.idusers
         WHERE j.moment > v_begin AND j.moment <= v_end
           AND (v_operator IS NULL OR u.name = v_operator)
         ORDER BY j.moment, j.id;
END
$$;
COMMENT ON FUNCTION "spzk_repJournalOp"(timestamp without time zone, timestamp without time zone, text) IS
    'Requires fnMainReport. The operators'' journal in (begin, end], oldest first: moment, login, action (logon, shift) and the address the login came from. 22023 when end lies before begin, 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "spzk_repRepair"("begin" timestamp without time zone,
                                            "end" timestamp without time zone,
                                            "OperatorName" text DEFAULT NULL,
                                            "CompNumber" integer DEFAULT NULL)
RETURNS TABLE (computer integer, start timestamp without time zone, stop timestamp without time zone,
               minutes integer, operator text, description text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_begin    timestamp without time zone := "spzk_repRepair"."begin";
    v_end      timestamp without time zone := "spzk_repRepair"."end";
    v_operator text := zk_report_operator("spzk_repRepair"."OperatorName");
    v_comp     integer := "spzk_repRepair"."CompNumber";
BEGIN
    PERFORM zk_require_report(v_begin, v_end);
    RETURN QUERY
        SELECT k.number, s.start, s.stop, (extract(epoch FROM s.stop - s.start) / 60)::integer,
               u.name, s.description
          FROM sessions s
          JOIN computers k ON k.id = s.idcomputers
          JOIN users u ON u.id = s.operator
         WHERE s.idtarifs = 0 AND s.start <= v_end AND s.stop > v_begin
           AND (v_operator IS NULL OR u.name = v_operator)
           AND (v_comp IS NULL OR k.number = v_comp)
         ORDER BY s.start, s.id;
END
$$;
COMMENT ON FUNCTION "spzk_repRepair"(timestamp without time zone, timestamp without time zone, text, integer) IS
    'Requires fnMainReport. Repairs that overlap (begin, end], oldest first: computer, start, stop (planned while running), whole minutes, operator and the reason. 22023 when end lies before begin, 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "spzk_repUncontrol"("begin" timestamp without time zone,
                                               "end" timestamp without time zone,
                                               "CompNumber" integer DEFAULT NULL)
RETURNS TABLE (computer integer, start timestamp without time zone, stop timestamp without time zone,
               minutes integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_begin timestamp without time zone := "spzk_repUncontrol"."begin";
    v_end   timestamp without time zone := "spzk_repUncontrol"."end";
    v_comp  integer := "spzk_repUncontrol"."CompNumber";
BEGIN
    PERFORM zk_require_report(v_begin, v_end);
    RETURN QUERY
        SELECT k.number, u.start, u.stop, (extract(epoch FROM u.stop - u.start) / 60)::integer
          FROM uncontrolcomp u JOIN computers k ON k.id = u.idcomputers
         WHERE u.start <= v_end AND u.stop > v_begin
           AND (v_comp IS NULL OR k.number = v_comp)
         ORDER BY k.number, u.start, u.id;
END
$$;
COMMENT ON FUNCTION "spzk_repUncontrol"(timestamp without time zone, timestamp without time zone, integer) IS
    'Requires fnMainReport. The periods in which a computer did not answer that overlap (begin, end], by computer and start: computer, start, stop and whole minutes. 22023 when end lies before begin, 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "spzk_repUncontrolClub"("begin" timestamp without time zone,
                                                   "end" timestamp without time zone)
RETURNS TABLE (start timestamp without time zone, stop timestamp without time zone, minutes integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_begin timestamp without time zone := "spzk_repUncontrolClub"."begin";
    v_end   timestamp without time zone := "spzk_repUncontrolClub"."end";
BEGIN
    PERFORM zk_require_report(v_begin, v_end);
    RETURN QUERY
        SELECT u.start, u.stop, (extract(epoch FROM u.stop - u.start) / 60)::integer
          FROM uncontrolclub u
         WHERE u.start <= v_end AND u.stop > v_begin
         ORDER BY u.start, u.id;
END
$$;
COMMENT ON FUNCTION "spzk_repUncontrolClub"(timestamp without time zone, timestamp without time zone) IS
    'Requires fnMainReport. The periods in which no server watched the club that overlap (begin, end]: start, stop and whole minutes. 22023 when end lies before begin, 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "spzk_repServices"("begin" timestamp without time zone,
                                              "end" timestamp without time zone,
                                              "OperatorName" text DEFAULT NULL)
RETURNS TABLE (name text, price numeric, count bigint, summa numeric)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_begin    timestamp without time zone := "spzk_repServices"."begin";
    v_end      timestamp without time zone := "spzk_repServices"."end";
    v_operator text := zk_report_operator("spzk_repServices"."OperatorName");
BEGIN
    PERFORM zk_require_report(v_begin, v_end);
    RETURN QUERY
        SELECT g.name, g.price, sum(g.count)::bigint, sum(g.summa)
          FROM servicessold g JOIN users u ON u.id = g.operator
         WHERE g.moment > v_begin AND g.moment <= v_end
           AND (v_operator IS NULL OR u.name = v_operator)
         GROUP BY g.name, g.price
         ORDER BY g.name, g.price;
END
$$;
COMMENT ON FUNCTION "spzk_repServices"(timestamp without time zone, timestamp without time zone, text) IS
    'Requires fnMainReport. Goods sold in (begin, end], by the name and price they were sold at: pieces and sum. 22023 when end lies before begin, 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION zk_report_step(period_begin timestamp without time zone,
                                          period_end timestamp without time zone)
RETURNS text
LANGUAGE sql IMMUTABLE
SET search_path = public, pg_temp
AS $$
    -- a picture stays readable: a day by hours, a month by days, a year by weeks, longer by months
    SELECT CASE WHEN period_end - period_begin <= interval '1 day' THEN 'hour'
                WHEN period_end - period_begin <= interval '62 days' THEN 'day'
                WHEN period_end - period_begin <= interval '366 days' THEN 'week'
                ELSE 'month' END
$$;
COMMENT ON FUNCTION zk_report_step(timestamp without time zone, timestamp without time zone) IS
    'The step by which the pictures of a period report group time: hour for a period of at most a day, day for at most 62 days, week for at most 366 days, else month.';
GO

CREATE OR REPLACE FUNCTION "spzk_repCharts"("begin" timestamp without time zone,
                                            "end" timestamp without time zone,
                                            "OperatorName" text DEFAULT NULL,
                                            "CompNumber" integer DEFAULT NULL)
RETURNS TABLE (chart text, bucket timestamp without time zone, hour integer, computer integer, kind text,
               amount numeric, capacity numeric)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_begin    timestamp without time zone := "spzk_repCharts"."begin";
    v_end      timestamp without time zone := "spzk_repCharts"."end";
    v_operator text := zk_report_operator("spzk_repCharts"."OperatorName");
    v_comp     integer := "spzk_repCharts"."CompNumber";
    v_step     text := zk_report_step("spzk_repCharts"."begin", "spzk_repCharts"."end");
    v_row_step text := CASE WHEN v_step = 'hour' THEN 'day' ELSE v_step END;
    v_last     timestamp without time zone;
    v_seats    bigint;
BEGIN
    PERFORM zk_require_report(v_begin, v_end);
    IF v_end = v_begin THEN
        RETURN;
    END IF;
    -- a moment on the period's end belongs to the last step, not to one of its own
    v_last := date_trunc(v_step, v_end - interval '1 microsecond');
    SELECT count(*) INTO v_seats
      FROM computers k WHERE k.isdelete = 0 AND (v_comp IS NULL OR k.number = v_comp);
    RETURN QUERY
        WITH hours AS (
            SELECT h.h, extract(epoch FROM least(h.h + interval '1 hour', v_end) - greatest(h.h, v_begin)) AS covered
              FROM generate_series(date_trunc('hour', v_begin), v_end - interval '1 microsecond',
                                   interval '1 hour') AS h(h)
        ), used AS (
            SELECT p.used_from, p.used_to
              FROM zk_report_use(v_begin, v_end) p
              JOIN computers k ON k.id = p.idcomputers
              JOIN users u ON u.id = p.idusers
             WHERE (v_operator IS NULL OR u.name = v_operator)
               AND (v_comp IS NULL OR k.number = v_comp)
               AND p.used_to > p.used_from
        ), busy AS (
            SELECT h.h, sum(extract(epoch FROM least(p.used_to, h.h + interval '1 hour') - greatest(p.used_from, h.h)))
                       AS seconds
              FROM used p
             CROSS JOIN LATERAL generate_series(date_trunc('hour', p.used_from), p.used_to - interval '1 microsecond',
                                                interval '1 hour') AS h(h)
             GROUP BY h.h
        ), cash AS (
            SELECT least(date_trunc(v_step, c.moment), v_last) AS bucket,
                   CASE WHEN c.kind IN ('pay', 'return') THEN 'accounts' ELSE c.kind END AS kind,
                   sum(c.summa) AS summa
              FROM zk_report_cash_moments(v_begin, v_end) c
              JOIN users u ON u.id = c.idusers
              LEFT JOIN computers k ON k.id = c.idcomputers
             WHERE c.kind <> 'accounttime'
               AND (v_operator IS NULL OR u.name = v_operator)
               AND (v_comp IS NULL OR k.number = v_comp)
             GROUP BY 1, 2
        ), steps AS (
            SELECT s.s AS bucket FROM generate_series(date_trunc(v_step, v_begin), v_last, ('1 ' || v_step)::interval) s(s)
        ), kinds (kind, place) AS (
            VALUES ('time', 1), ('goods', 2), ('accounts', 3)
        )
        SELECT x.chart, x.bucket, x.hour, x.computer, x.kind, x.amount, x.capacity
          FROM (SELECT 'occupancy' AS chart, 1 AS place, date_trunc(v_row_step, h.h) AS bucket,
                       extract(hour FROM h.h)::integer AS hour, NULL::integer AS computer, NULL::text AS kind,
                       round(coalesce(sum(b.seconds), 0)) AS amount, round(sum(h.covered) * v_seats) AS capacity,
                       0 AS kindplace
                  FROM hours h LEFT JOIN busy b ON b.h = h.h
                 GROUP BY date_trunc(v_row_step, h.h), extract(hour FROM h.h)
                UNION ALL
                SELECT 'money', 2, s.bucket,
                       CASE WHEN v_step = 'hour' THEN extract(hour FROM s.bucket)::integer END, NULL, k.kind,
                       coalesce(c.summa, 0), NULL, k.place
                  FROM steps s CROSS JOIN kinds k
                  LEFT JOIN cash c ON c.bucket = s.bucket AND c.kind = k.kind
                UNION ALL
                -- every computer, so that the idle ones show
                SELECT 'computer', 3, NULL, NULL, k.number, NULL, NULL, NULL, 0
                  FROM computers k
                 WHERE k.isdelete = 0 AND (v_comp IS NULL OR k.number = v_comp)) x
         ORDER BY x.place, x.bucket, x.hour, x.computer, x.kindplace;
END
$$;
COMMENT ON FUNCTION "spzk_repCharts"(timestamp without time zone, timestamp without time zone, text, integer) IS
    'Requires fnMainReport. What the pictures of the period report (begin, end] show beside its tables, with the filters of spzk_repGeneral and from the same definitions: chart occupancy, per step of rows (a day, or the week or month of zk_report_step) and hour of the day, amount the seconds of paid use of the computers in it and capacity the seconds the club''s computers (not removed, or the one filtered) could have been used in it; chart money, per step of zk_report_step (hour set when the step is an hour) and kind (time: guests'' cash for time; goods; accounts: paid onto accounts less paid back), the cash; chart computer, one row per computer not removed. 22023 when end lies before begin, 22004 for NULL.';
GO
