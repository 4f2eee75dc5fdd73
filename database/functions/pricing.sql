-- Pricing in the database: the desk's tariff engine (server/tariffs/TariffEngine.cpp)
-- step for step, so that the master copy can check every price the desk asks
-- for and gets the very same doubles. The engine counts moments as days since
-- 1899-12-30 in a double and rounds them to the millisecond with C's llround,
-- which rounds halves away from zero; PostgreSQL's round() on a double rounds
-- them to even, so the rounding here is spelled out. Every literal that meets
-- a double is a double: a numeric one would round differently.
--
-- A tariff travels as the snapshot zk_tariff_snapshot makes, so that a
-- session can keep the prices it was sold at; the options as
-- zk_pricing_options makes them.

CREATE OR REPLACE FUNCTION zk_llround(x double precision)
RETURNS bigint
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
BEGIN
    RETURN (CASE WHEN abs(x - trunc(x)) = 0.5 THEN trunc(x) + sign(x) ELSE round(x) END)::bigint;
END
$$;
COMMENT ON FUNCTION zk_llround(double precision) IS
    'x rounded to the nearest whole number, halves away from zero, as C''s llround does.';
GO

CREATE OR REPLACE FUNCTION zk_compare_money(a double precision, b double precision)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
BEGIN
    RETURN sign(zk_llround(a * 10000::double precision) - zk_llround(b * 10000::double precision))::integer;
END
$$;
COMMENT ON FUNCTION zk_compare_money(double precision, double precision) IS
    '-1, 0 or 1 as a is below, equal to or above b counted in whole hundredths of a cent, as the desk compares sums (compareMoney).';
GO

CREATE OR REPLACE FUNCTION zk_tdatetime(moment timestamp without time zone)
RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
BEGIN
    -- The desk reads a timestamp to the millisecond, dropping the microseconds.
    RETURN (moment::date - date '1899-12-30')::double precision
         + floor(extract(epoch FROM moment::time) * 1000)::double precision / 86400000::double precision;
END
$$;
COMMENT ON FUNCTION zk_tdatetime(timestamp without time zone) IS
    'The moment as the desk''s engine holds it: days since 1899-12-30 and the millisecond of the day as a fraction, the microseconds dropped.';
GO

CREATE OR REPLACE FUNCTION zk_timestamp_of(days double precision)
RETURNS timestamp without time zone
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
DECLARE
    v_ms  bigint := zk_llround(days * 86400000::double precision);
    v_day bigint := v_ms / 86400000 - CASE WHEN v_ms % 86400000 < 0 THEN 1 ELSE 0 END;
BEGIN
    RETURN (date '1899-12-30' + v_day::integer) + (v_ms - v_day * 86400000) * interval '1 millisecond';
END
$$;
COMMENT ON FUNCTION zk_timestamp_of(double precision) IS
    'The timestamp of a moment counted in days since 1899-12-30, rounded to the millisecond as the desk writes it.';
GO

CREATE OR REPLACE FUNCTION zk_tariff_snapshot(idtarif integer)
RETURNS jsonb
LANGUAGE plpgsql STABLE STRICT
SET search_path = public, pg_temp
AS $$
DECLARE
    v_snapshot jsonb;
BEGIN
    -- The desk loads the first 50 variants by id and reads a condition as the
    -- text before its "/" and a whole number after it (60 when there is none).
    SELECT jsonb_build_object(
               'id', t.id, 'roundtime', t.roundtime, 'roundmoney', t.roundmoney,
               'variants', coalesce((
                   SELECT jsonb_agg(jsonb_build_object(
                              'id', v.id,
                              'start', v.start_ms,
                              'stop', v.stop_ms,
                              'cost', v.cost,
                              'ispacket', v.ispacket = 1,
                              'days', v.daysofweek,
                              'enddays', CASE WHEN v.stop_ms < v.start_ms OR (v.start_ms = 0 AND v.stop_ms = 0)
                                              THEN translate(v.daysofweek, '1234567', '2345671')
                                              ELSE v.daysofweek END,
                              'operator', CASE WHEN v.condition = '' THEN NULL
                                               ELSE split_part(v.condition, '/', 1) END,
                              'minutes', CASE WHEN v.amount ~ '^[+-]?[0-9]+$'
                                                   AND v.amount::numeric BETWEEN -2147483648 AND 2147483647
                                              THEN v.amount::integer ELSE 60 END)
                              ORDER BY v.id)
                     FROM (SELECT w.id, w.cost, w.ispacket, w.daysofweek, w.condition,
                                  (extract(epoch FROM w.start) * 1000)::integer AS start_ms,
                                  (extract(epoch FROM w.stop) * 1000)::integer AS stop_ms,
                                  CASE WHEN strpos(w.condition, '/') > 0
                                       THEN regexp_replace(substr(w.condition, strpos(w.condition, '/') + 1),
                                                           '^\s+|\s+$', '', 'g') END AS amount
                             FROM tarifsvariants w
                            WHERE w.idtarifs = t.id
                            ORDER BY w.id
                            LIMIT 50) v), '[]'::jsonb))
      INTO v_snapshot
      FROM tarifs t
     WHERE t.id = idtarif;
    IF v_snapshot IS NULL THEN
        RAISE EXCEPTION 'tariff % does not exist', idtarif USING ERRCODE = 'P0002';
    END IF;
    RETURN v_snapshot;
END
$$;
COMMENT ON FUNCTION zk_tariff_snapshot(integer) IS
    'The tariff idtarif as the desk''s engine prices by it, from the tables now: {"id": int, "roundtime": seconds (int), "roundmoney": number, "variants": [{"id": int, "start": ms after midnight (int), "stop": ms after midnight (int; 0 is the end of the day), "cost": number (per hour, or the whole packet), "ispacket": bool, "days": the digits 1 (Monday) to 7 on which the window starts, "enddays": the digits of the days on which it ends, "operator": null (no condition) or the text before "/" of the condition ("=", ">=", other texts never hold back the variant), "minutes": int (the whole number after "/", else 60)}, ...]}, at most the first 50 variants by id, in that order. P0002 for an unknown tariff.';
GO

CREATE OR REPLACE FUNCTION zk_pricing_options()
RETURNS jsonb
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_vip     text;
    v_minimum text;
    v_change  text;
    v_number  numeric;
BEGIN
    SELECT coalesce((SELECT r.value FROM registry r WHERE r.key = 'VIPk'),
                    (SELECT d.value FROM registrydefaults d WHERE d.key = 'VIPk'), '0'),
           coalesce((SELECT r.value FROM registry r WHERE r.key = 'StartMoneyMinimum'),
                    (SELECT d.value FROM registrydefaults d WHERE d.key = 'StartMoneyMinimum'), '5'),
           coalesce((SELECT r.value FROM registry r WHERE r.key = 'EnableChangeForPackets'),
                    (SELECT d.value FROM registrydefaults d WHERE d.key = 'EnableChangeForPackets'), '0')
      INTO v_vip, v_minimum, v_change;
    -- The desk trims blanks, reads "," as the decimal point, takes no whole
    -- number for the percentage as 0 and no number for the minimum as 0.
    v_vip := regexp_replace(v_vip, '^\s+|\s+$', '', 'g');
    IF v_vip !~ '^[+-]?[0-9]+$' OR v_vip::numeric NOT BETWEEN -2147483648 AND 2147483647 THEN
        v_vip := '0';
    END IF;
    v_minimum := replace(regexp_replace(v_minimum, '^\s+|\s+$', '', 'g'), ',', '.');
    v_number := 0;
    IF v_minimum ~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]{1,4})?$' THEN
        v_number := v_minimum::numeric;
        IF abs(v_number) > 1e300 OR (v_number <> 0 AND abs(v_number) < 1e-300) THEN
            v_number := 0;
        END IF;
    END IF;
    RETURN jsonb_build_object('VIPk', v_vip::integer, 'StartMoneyMinimum', v_number,
                              'EnableChangeForPackets', v_change = '1');
END
$$;
COMMENT ON FUNCTION zk_pricing_options() IS
    'The club options the prices depend on, read from the store as the desk reads them (the default of registrydefaults, else the program''s, for a missing key): {"VIPk": surcharge in percent (int), "StartMoneyMinimum": number, "EnableChangeForPackets": bool}.';
GO

CREATE OR REPLACE FUNCTION zk_tariff_windows(tariff jsonb)
RETURNS double precision[]
LANGUAGE sql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
    -- One row per variant, in the snapshot's order, with what the engine
    -- works out of it beforehand:
    --  1 cost, 2 packet (1 or 0), 3 and 4 the start and end days as bits
    --  (bit 0 Monday), 5 and 6 the window's edges in ms of the day (a stop at
    --  0:00 being just before the end of the day), 7 and 8 where it cuts a span
    --  (whole minutes, fraction of a day), 9 the condition (0 none, 1 "=",
    --  2 ">=", 3 one that always holds), 10 its minutes, 11 the id.
    SELECT coalesce(array_agg(ARRAY[
               (v->>'cost')::double precision,
               CASE WHEN (v->>'ispacket')::boolean THEN 1 ELSE 0 END::double precision,
               (SELECT coalesce(sum(1 << (d - 1)), 0) FROM generate_series(1, 7) d
                 WHERE strpos(v->>'days', d::text) > 0)::double precision,
               (SELECT coalesce(sum(1 << (d - 1)), 0) FROM generate_series(1, 7) d
                 WHERE strpos(v->>'enddays', d::text) > 0)::double precision,
               (v->>'start')::double precision,
               CASE WHEN (v->>'stop')::bigint = 0 THEN 0.999999999::double precision * 86400000::double precision
                    ELSE (v->>'stop')::double precision END,
               ((v->>'start')::bigint / 60000 * 60000)::double precision / 86400000::double precision,
               ((v->>'stop')::bigint / 60000 * 60000)::double precision / 86400000::double precision,
               CASE WHEN jsonb_typeof(v->'operator') IS DISTINCT FROM 'string' THEN 0
                    WHEN v->>'operator' = '=' THEN 1
                    WHEN v->>'operator' = '>=' THEN 2
                    ELSE 3 END::double precision,
               (v->>'minutes')::double precision,
               (v->>'id')::double precision] ORDER BY o), '{}')
      FROM jsonb_array_elements(tariff->'variants') WITH ORDINALITY AS e(v, o)
$$;
COMMENT ON FUNCTION zk_tariff_windows(jsonb) IS
    'The variants of a tariff snapshot as the rows of a two-dimensional array, with the edges, days and condition worked out as the engine uses them; the columns are listed in the body. zk_span_price reads it.';
GO

CREATE OR REPLACE FUNCTION zk_span_price(windows double precision[], span_end double precision,
                                         span_start double precision, minute integer, traced boolean,
                                         OUT price double precision, OUT decisions bigint[],
                                         OUT stretch_start integer, OUT end_rate double precision)
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
DECLARE
    c_cost      CONSTANT integer := 1;
    c_packet    CONSTANT integer := 2;
    c_days      CONSTANT integer := 3;
    c_end_days  CONSTANT integer := 4;
    c_from_ms   CONSTANT integer := 5;
    c_to_ms     CONSTANT integer := 6;
    c_cut_from  CONSTANT integer := 7;
    c_cut_to    CONSTANT integer := 8;
    c_condition CONSTANT integer := 9;
    c_minutes   CONSTANT integer := 10;
    c_day_ms    CONSTANT bigint := 86400000;
    -- The segments of the span, linked in their order (s_next, s_prev; 0 for
    -- none): the pieces a cut makes follow the segment they were cut from, and
    -- the first of them keeps its slot, so slot 1 is always the first segment.
    s_start  double precision[];
    s_end    double precision[];
    s_var    integer[];  -- the variant's row, -1 while the segment is open
    s_mid    boolean[];  -- one of the halves of a span cut at midnight
    s_at_end boolean[];  -- ends where the span ends
    s_ms     bigint[];   -- the start in ms (llround)
    s_end_ms bigint[];
    s_next   integer[];
    s_prev   integer[];
    -- worked out when a segment is first looked at: day, weekday, ms of day
    s_day    bigint[];
    s_dow    integer[];
    s_from   bigint[];
    s_to     bigint[];
    v_count  integer;  -- segments in the list, at most 101 as the engine's table
    v_slots  integer;
    v_cands  integer[] := '{}';
    v_rows   integer := coalesce(array_length(windows, 1), 0);
    v_breaks integer[] := '{}';
    v_start_ms bigint;
    v_end_ms   bigint;
    v_start_day bigint;
    v_end_day   bigint;
    v_first_end double precision;
    v_testing boolean := true;
    v_found   boolean;
    v_i       integer;
    v_best    integer;
    v_var     integer;
    j         integer;
    k         integer;
    r         integer;
    v_in_days boolean;
    v_in_end  boolean;
    v_a       double precision;
    v_b       double precision;
    v_edge    double precision;
    v_passed  bigint;
    v_length  bigint;
    v_grows   boolean;
    v_minutes bigint;
    v_holds   boolean;
    v_date    double precision;
    v_ws      double precision;
    v_we      double precision;
    v_ws_ms   bigint;
    v_we_ms   bigint;
    p_start   double precision[];
    p_end     double precision[];
    p_var     integer[];
    p_mid     boolean[];
    p_at_end  boolean[];
    p_ms      bigint[];
    p_end_ms  bigint[];
    v_at      integer;
    v_new     integer;
    q         integer;
BEGIN
    v_start_ms := zk_llround(span_start * 86400000::double precision);
    v_end_ms := zk_llround(span_end * 86400000::double precision);
    v_start_day := v_start_ms / c_day_ms - CASE WHEN v_start_ms % c_day_ms < 0 THEN 1 ELSE 0 END;
    v_end_day := v_end_ms / c_day_ms - CASE WHEN v_end_ms % c_day_ms < 0 THEN 1 ELSE 0 END;
    IF traced THEN
        end_rate := 0;
        -- where the span's end passes the start day's last millisecond
        v_breaks := v_breaks || least(((v_start_day + 1) * c_day_ms - 1 - v_start_ms) / 60000 + 1, 1440)::integer;
    END IF;
    IF ((v_start_day % 7 + 7) % 7) <> ((v_end_day % 7 + 7) % 7) THEN
        v_first_end := (v_start_day * c_day_ms + c_day_ms - 1)::double precision / c_day_ms::double precision;
        s_start := ARRAY[span_start, v_end_day::double precision];
        s_end := ARRAY[v_first_end, span_end];
        s_var := ARRAY[-1, -1];
        s_mid := ARRAY[true, true];
        s_at_end := ARRAY[false, true];
        s_ms := ARRAY[v_start_ms, zk_llround(v_end_day::double precision * 86400000::double precision)];
        s_end_ms := ARRAY[zk_llround(v_first_end * 86400000::double precision), v_end_ms];
        s_next := ARRAY[2, 0];
        s_prev := ARRAY[0, 1];
    ELSE
        s_start := ARRAY[span_start];
        s_end := ARRAY[span_end];
        s_var := ARRAY[-1];
        s_mid := ARRAY[false];
        s_at_end := ARRAY[true];
        s_ms := ARRAY[v_start_ms];
        s_end_ms := ARRAY[v_end_ms];
        s_next := ARRAY[0];
        s_prev := ARRAY[0];
    END IF;
    v_count := cardinality(s_start);
    v_slots := v_count;
    decisions := ARRAY[v_count::bigint];

    FOR v_i IN 1 .. v_rows LOOP
        EXIT WHEN cardinality(v_cands) = 50;
        IF windows[v_i][c_packet] = 0 THEN
            v_cands := v_cands || v_i;
        END IF;
    END LOOP;

    -- Each round tests the candidates in order, dropping those that apply to
    -- no open segment, then lays the cheapest over the segments it applies to.
    -- A drop lets the next candidate slip into its place untested, as in the
    -- engine.
    v_i := 1;
    LOOP
        IF v_testing THEN
            IF v_i > cardinality(v_cands) THEN
                EXIT WHEN cardinality(v_cands) = 0;
                v_best := 1;
                FOR q IN 2 .. cardinality(v_cands) LOOP
                    IF windows[v_cands[q]][c_cost] < windows[v_cands[v_best]][c_cost] THEN
                        v_best := q;
                    END IF;
                END LOOP;
                v_var := v_cands[v_best];
                decisions := decisions || (v_var - 1)::bigint;
                v_testing := false;
            ELSE
                v_var := v_cands[v_i];
            END IF;
        END IF;

        v_found := false;
        j := 1;
        WHILE j > 0 LOOP
            IF s_var[j] >= 0 THEN
                j := s_next[j];
                CONTINUE;
            END IF;
            IF s_dow[j] IS NULL THEN
                s_day[j] := s_ms[j] / c_day_ms - CASE WHEN s_ms[j] % c_day_ms < 0 THEN 1 ELSE 0 END;
                s_dow[j] := ((s_day[j] % 7 + 7) % 7 + 5) % 7 + 1;
                s_from[j] := s_ms[j] - s_day[j] * c_day_ms;
                s_to[j] := (s_end_ms[j] % c_day_ms + c_day_ms) % c_day_ms;
            END IF;

            -- how the variant's window meets the segment (WindowRelation)
            v_in_days := (windows[v_var][c_days]::integer >> (s_dow[j] - 1)) & 1 = 1;
            v_in_end := (windows[v_var][c_end_days]::integer >> (s_dow[j] - 1)) & 1 = 1;
            IF NOT v_in_days AND NOT v_in_end THEN
                r := 0;
            ELSE
                v_a := CASE WHEN v_in_end AND NOT v_in_days THEN 0 ELSE windows[v_var][c_from_ms] END;
                v_b := CASE WHEN v_in_days AND NOT v_in_end THEN 0 ELSE windows[v_var][c_to_ms] END;
                IF traced AND s_at_end[j] THEN
                    FOREACH v_edge IN ARRAY ARRAY[v_a, v_b] LOOP
                        v_passed := s_day[j] * c_day_ms + trunc(v_edge)::bigint - v_start_ms;
                        IF v_edge < c_day_ms AND v_passed >= 0 THEN
                            v_breaks := v_breaks || least(v_passed / 60000 + 1, 1440)::integer;
                        END IF;
                    END LOOP;
                END IF;
                IF v_b > v_a THEN
                    r := CASE WHEN s_from[j] >= v_a AND s_to[j] <= v_b THEN 1
                              WHEN s_from[j] < v_a AND s_to[j] > v_b THEN 2
                              WHEN s_to[j] > v_b AND s_from[j] < v_b THEN 3
                              WHEN s_from[j] < v_a AND s_to[j] > v_a THEN 4
                              ELSE 0 END;
                ELSIF v_b = v_a THEN
                    r := 0;
                ELSE
                    r := CASE WHEN (s_from[j] < v_b AND s_to[j] <= v_b) OR (s_from[j] >= v_a AND s_to[j] > v_a)
                                   OR (s_from[j] >= v_b AND s_to[j] <= v_b) THEN 1
                              WHEN s_to[j] > v_a AND s_from[j] < v_b THEN 5
                              WHEN s_from[j] < v_b THEN 3
                              WHEN s_to[j] > v_a THEN 4
                              ELSE 0 END;
                END IF;
            END IF;
            decisions := decisions || r::bigint;

            v_holds := r <> 0;
            IF v_holds AND windows[v_var][c_condition] <> 0 THEN
                -- the length of the segment and of the midnight halves beside it
                v_length := s_to[j] - s_from[j];
                v_grows := s_at_end[j];
                FOREACH k IN ARRAY ARRAY[s_prev[j], s_next[j]] LOOP
                    IF k > 0 AND s_mid[k] THEN
                        v_length := v_length + (s_end_ms[k] % c_day_ms + c_day_ms) % c_day_ms
                                             - (s_ms[k] % c_day_ms + c_day_ms) % c_day_ms;
                        v_grows := v_grows OR s_at_end[k];
                    END IF;
                END LOOP;
                v_minutes := (abs(v_length) % c_day_ms) / 60000;
                IF traced AND v_grows THEN
                    v_passed := minute + windows[v_var][c_minutes]::bigint - v_minutes;
                    IF v_passed > 0 AND v_passed <= 1440 THEN
                        v_breaks := v_breaks || v_passed::integer || least(v_passed + 1, 1440)::integer;
                    END IF;
                END IF;
                v_holds := CASE windows[v_var][c_condition]
                               WHEN 1 THEN v_minutes = windows[v_var][c_minutes]
                               WHEN 2 THEN v_minutes >= windows[v_var][c_minutes]
                               ELSE true END;
                decisions := decisions || v_holds::integer::bigint;
            END IF;
            IF NOT v_holds THEN
                j := s_next[j];
                CONTINUE;
            END IF;
            IF v_testing THEN
                v_found := true;
                EXIT;
            END IF;

            -- Cut the segment: the pieces that get the variant lose the midnight
            -- mark, the first piece that stays open keeps it.
            IF r = 1 THEN
                s_var[j] := v_var;
                j := s_next[j];
                CONTINUE;
            END IF;
            v_date := s_day[j]::double precision;
            v_ws := v_date + windows[v_var][c_cut_from];
            v_we := v_date + windows[v_var][c_cut_to];
            v_ws_ms := zk_llround(v_ws * 86400000::double precision);
            v_we_ms := zk_llround(v_we * 86400000::double precision);
            IF r = 2 THEN
                p_start := ARRAY[s_start[j], v_ws, v_we];
                p_end := ARRAY[v_ws, v_we, s_end[j]];
                p_var := ARRAY[-1, v_var, -1];
                p_mid := ARRAY[s_mid[j], false, false];
                p_at_end := ARRAY[false, false, s_at_end[j]];
                p_ms := ARRAY[s_ms[j], v_ws_ms, v_we_ms];
                p_end_ms := ARRAY[v_ws_ms, v_we_ms, s_end_ms[j]];
            ELSIF r = 3 THEN
                p_start := ARRAY[s_start[j], v_we];
                p_end := ARRAY[v_we, s_end[j]];
                p_var := ARRAY[v_var, -1];
                p_mid := ARRAY[false, false];
                p_at_end := ARRAY[false, s_at_end[j]];
                p_ms := ARRAY[s_ms[j], v_we_ms];
                p_end_ms := ARRAY[v_we_ms, s_end_ms[j]];
            ELSIF r = 4 THEN
                p_start := ARRAY[s_start[j], v_ws];
                p_end := ARRAY[v_ws, s_end[j]];
                p_var := ARRAY[-1, v_var];
                p_mid := ARRAY[s_mid[j], false];
                p_at_end := ARRAY[false, s_at_end[j]];
                p_ms := ARRAY[s_ms[j], v_ws_ms];
                p_end_ms := ARRAY[v_ws_ms, s_end_ms[j]];
            ELSE
                p_start := ARRAY[s_start[j], v_we, v_ws];
                p_end := ARRAY[v_we, v_ws, s_end[j]];
                p_var := ARRAY[v_var, -1, v_var];
                p_mid := ARRAY[false, false, false];
                p_at_end := ARRAY[false, false, s_at_end[j]];
                p_ms := ARRAY[s_ms[j], v_we_ms, v_ws_ms];
                p_end_ms := ARRAY[v_we_ms, v_ws_ms, s_end_ms[j]];
            END IF;
            IF v_count + cardinality(p_start) - 1 > 101 THEN
                -- no room for the pieces: the segment stays as it is
                j := s_next[j];
                CONTINUE;
            END IF;
            v_at := j;
            FOR q IN 1 .. cardinality(p_start) LOOP
                IF q > 1 THEN
                    v_slots := v_slots + 1;
                    v_new := v_slots;
                    s_next[v_new] := s_next[v_at];
                    s_prev[v_new] := v_at;
                    IF s_next[v_at] > 0 THEN
                        s_prev[s_next[v_at]] := v_new;
                    END IF;
                    s_next[v_at] := v_new;
                    v_at := v_new;
                END IF;
                s_start[v_at] := p_start[q];
                s_end[v_at] := p_end[q];
                s_var[v_at] := p_var[q];
                s_mid[v_at] := p_mid[q];
                s_at_end[v_at] := p_at_end[q];
                s_ms[v_at] := p_ms[q];
                s_end_ms[v_at] := p_end_ms[q];
                s_dow[v_at] := NULL;
            END LOOP;
            v_count := v_count + cardinality(p_start) - 1;
            j := s_next[v_at];
        END LOOP;

        IF v_testing THEN
            IF NOT v_found THEN
                v_cands := array_remove(v_cands, v_var);
                decisions := decisions || (-v_i)::bigint;
            END IF;
            v_i := v_i + 1;
        ELSE
            v_cands := array_remove(v_cands, v_var);
            EXIT WHEN NOT (-1 = ANY (s_var));
            v_testing := true;
            v_i := 1;
        END IF;
    END LOOP;

    price := 0;
    j := 1;
    WHILE j > 0 LOOP
        IF s_var[j] >= 0 AND s_start[j] <= s_end[j] THEN
            price := price + ((abs(zk_llround((s_end[j] - s_start[j]) * 86400000::double precision)) % c_day_ms)
                              / 1000)::double precision / 3600::double precision * windows[s_var[j]][c_cost];
            IF traced AND s_at_end[j] THEN
                end_rate := windows[s_var[j]][c_cost];
            END IF;
        END IF;
        j := s_next[j];
    END LOOP;

    IF traced THEN
        -- The engine keeps the first 512 breaks and gives up on the stretch
        -- when there are more.
        IF cardinality(v_breaks) > 512 THEN
            stretch_start := minute;
        ELSE
            stretch_start := 1;
            FOREACH q IN ARRAY v_breaks LOOP
                IF q <= minute AND q > stretch_start THEN
                    stretch_start := q;
                END IF;
            END LOOP;
        END IF;
    END IF;
END
$$;
COMMENT ON FUNCTION zk_span_price(double precision[], double precision, double precision, integer, boolean) IS
    'The raw price of the span from span_start to span_end (days since 1899-12-30) by the variants of zk_tariff_windows, as the engine''s SpanCost: the cheapest variant wins wherever several cover a moment, time no variant covers is free. Also the decisions it made, in order. When traced, for the span that ends minute minutes after its start, also the rest of the engine''s trace of it: the first minute of the stretch over which none of them changes and the price per hour of the piece that holds the end.';
GO

CREATE OR REPLACE FUNCTION zk_span_cost(tariff jsonb, "end" timestamp without time zone,
                                        start timestamp without time zone)
RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
BEGIN
    RETURN (SELECT p.price
              FROM zk_span_price(zk_tariff_windows(tariff), zk_tdatetime("end"), zk_tdatetime(start), 0, false) p);
END
$$;
COMMENT ON FUNCTION zk_span_cost(jsonb, timestamp without time zone, timestamp without time zone) IS
    'The raw price of the span from start to end by the tariff snapshot, as the engine''s SpanCost: no rounding, VIP surcharge or minimum.';
GO

CREATE OR REPLACE FUNCTION zk_decisions_hash(decisions bigint[])
RETURNS bigint
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
DECLARE
    -- h := (h xor decision) * (2^40 + 435) modulo 2^64, worked in two 32-bit
    -- halves so that no bigint overflows; it starts at 0xcbf29ce484222325.
    v_hi bigint := 3421674724;
    v_lo bigint := 2216829733;
    v_product bigint;
    v_decision bigint;
BEGIN
    FOREACH v_decision IN ARRAY decisions LOOP
        v_lo := v_lo # (v_decision & 4294967295);
        v_hi := v_hi # ((v_decision >> 32) & 4294967295);
        v_product := v_lo * 435;
        v_hi := (v_hi * 435 + (v_product >> 32) + ((v_lo & 16777215) << 8)) & 4294967295;
        v_lo := v_product & 4294967295;
    END LOOP;
    RETURN (v_hi << 32) | v_lo;
END
$$;
COMMENT ON FUNCTION zk_decisions_hash(bigint[]) IS
    'The engine''s fingerprint of the decisions of a span pricing (zk_span_price): FNV-1a over the decisions as 64-bit words, the bits of the unsigned result in a bigint.';
GO

CREATE OR REPLACE FUNCTION zk_end_for_money_days(windows double precision[], money double precision,
                                                 start double precision)
RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
DECLARE
    k          integer := 1439;
    v_low      integer;
    v_top      double precision;
    v_top_decisions bigint[];
    v_rate     double precision;
    v_bottom   double precision;
    v_bottom_decisions bigint[];
    v_lowest   double precision;
    v_fits     integer;
    v_fails    integer;
    v_fit_cost double precision;
    v_fail_cost double precision;
    v_guess    integer;
    v_cost     double precision;
BEGIN
    IF money <= 0 THEN
        RETURN start;
    END IF;
    -- Walk down from the latest minute one stretch at a time: within a
    -- stretch every decision of the pricing is the same, so the price moves
    -- with the end in one direction only. Pricing every minute would take up
    -- to 1439 spans.
    WHILE k >= 1 LOOP
        SELECT p.price, p.decisions, p.stretch_start, p.end_rate
          INTO v_top, v_top_decisions, v_low, v_rate
          FROM zk_span_price(windows, start + k::double precision / 1440::double precision, start, k, true) p;
        IF zk_compare_money(v_top, money) <= 0 THEN
            RETURN start + k::double precision / 1440::double precision;
        END IF;
        IF v_low >= k THEN
            k := k - 1;
            CONTINUE;
        END IF;
        -- The end's piece grows by a whole minute per minute, so the price at
        -- the stretch's start is known; only a stretch that may hold a fitting
        -- minute needs a look there.
        v_lowest := v_top - (k - v_low)::double precision / 60::double precision * v_rate;
        IF zk_compare_money(v_lowest - 1e-7::double precision * greatest(1::double precision, abs(money)),
                            money) > 0 THEN
            k := v_low - 1;
            CONTINUE;
        END IF;
        SELECT p.price, p.decisions INTO v_bottom, v_bottom_decisions
          FROM zk_span_price(windows, start + v_low::double precision / 1440::double precision, start, v_low, true) p;
        -- The engine tells the decisions apart by their fingerprints alone;
        -- equal decisions have equal ones, so only differing decisions need them.
        IF v_bottom_decisions <> v_top_decisions
           AND zk_decisions_hash(v_bottom_decisions) <> zk_decisions_hash(v_top_decisions) THEN
            -- the stretch was misjudged: one minute at a time
            k := k - 1;
            CONTINUE;
        END IF;
        IF zk_compare_money(v_bottom, money) > 0 THEN
            k := v_low - 1;
            CONTINUE;
        END IF;
        -- the last minute that fits lies in [low, k)
        v_fits := v_low;
        v_fails := k;
        v_fit_cost := v_bottom;
        v_fail_cost := v_top;
        WHILE v_fails - v_fits > 1 LOOP
            v_guess := v_fits + trunc((money - v_fit_cost) / (v_fail_cost - v_fit_cost)
                                      * (v_fails - v_fits)::double precision)::integer;
            v_guess := least(greatest(v_guess, v_fits + 1), v_fails - 1);
            SELECT p.price INTO v_cost
              FROM zk_span_price(windows, start + v_guess::double precision / 1440::double precision, start,
                                 v_guess, false) p;
            IF zk_compare_money(v_cost, money) <= 0 THEN
                v_fits := v_guess;
                v_fit_cost := v_cost;
            ELSE
                v_fails := v_guess;
                v_fail_cost := v_cost;
            END IF;
        END LOOP;
        RETURN start + v_fits::double precision / 1440::double precision;
    END LOOP;
    RETURN start + 1::double precision / 1440::double precision;
END
$$;
COMMENT ON FUNCTION zk_end_for_money_days(double precision[], double precision, double precision) IS
    'The engine''s EndForMoney on days since 1899-12-30: the latest whole minute after start (1 to 1439) up to which the money pays the raw price by the variants of zk_tariff_windows; start itself for no money.';
GO

CREATE OR REPLACE FUNCTION zk_end_for_money(tariff jsonb, money double precision, start timestamp without time zone)
RETURNS timestamp without time zone
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
BEGIN
    RETURN zk_timestamp_of(zk_end_for_money_days(zk_tariff_windows(tariff), money, zk_tdatetime(start)));
END
$$;
COMMENT ON FUNCTION zk_end_for_money(jsonb, double precision, timestamp without time zone) IS
    'The latest whole minute after start (1 to 1439 minutes on) up to which money pays the raw price of the span by the tariff snapshot, to the millisecond as the desk''s EndForMoney gives it; start for no money.';
GO

CREATE OR REPLACE FUNCTION zk_round_time(step integer, direction integer, length_days double precision)
RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
DECLARE
    -- the whole seconds of the time of day of the length
    s bigint := (abs(zk_llround(length_days * 86400000::double precision)) % 86400000) / 1000;
    v_rounded bigint;
BEGIN
    IF step <= 0 THEN
        RETURN s::double precision / 86400::double precision;
    END IF;
    IF s < 2 THEN
        s := s + 5;
    END IF;
    IF direction = 1 THEN
        s := s - 1;
    END IF;
    v_rounded := (s / step + 1) * step;
    IF direction = -1 AND v_rounded > s THEN
        v_rounded := v_rounded - step;
    END IF;
    IF v_rounded / 3600 >= 24 THEN
        RETURN 1439::double precision / 1440::double precision;
    END IF;
    RETURN v_rounded::double precision / 86400::double precision;
END
$$;
COMMENT ON FUNCTION zk_round_time(integer, integer, double precision) IS
    'The engine''s RoundTime: the whole seconds of a length (days, its whole days dropped) rounded to a multiple of step seconds, up for direction 1 and down for -1, as a length in days; a day or more becomes 23:59, a step of 0 or less keeps the seconds.';
GO

CREATE OR REPLACE FUNCTION zk_round_money(step double precision, direction integer, sum double precision)
RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
DECLARE
    v_units   double precision;
    v_nearest double precision;
    v_rounded double precision;
BEGIN
    IF step <= 0 THEN
        RETURN sum;
    END IF;
    -- A sum that is a multiple of the step up to the last binary digits stays.
    v_units := sum / step;
    v_nearest := CASE WHEN abs(v_units - trunc(v_units)) = 0.5 THEN trunc(v_units) + sign(v_units)
                      ELSE round(v_units) END;
    v_rounded := (CASE WHEN abs(v_units - v_nearest) < 1e-9::double precision THEN v_nearest
                       ELSE ceil(v_units) END) * step;
    IF direction = -1 AND v_rounded > sum + 1e-9::double precision * step THEN
        v_rounded := v_rounded - step;
    END IF;
    RETURN v_rounded;
END
$$;
COMMENT ON FUNCTION zk_round_money(double precision, integer, double precision) IS
    'The engine''s RoundMoney: sum rounded to a multiple of step, up for direction 1 and down for -1; a sum within 1e-9 steps of a multiple is that multiple; a step of 0 or less leaves it.';
GO

CREATE OR REPLACE FUNCTION zk_time_for_money(tariff jsonb, options jsonb, vip boolean, money double precision,
                                             start timestamp without time zone)
RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
DECLARE
    v_start double precision := zk_tdatetime(start);
BEGIN
    IF zk_compare_money(money, (options->>'StartMoneyMinimum')::double precision) < 0 THEN
        RETURN 0;
    END IF;
    IF vip THEN
        money := money / ((options->>'VIPk')::integer::double precision / 100::double precision + 1::double precision);
    END IF;
    RETURN zk_round_time((tariff->>'roundtime')::integer, -1,
                         zk_end_for_money_days(zk_tariff_windows(tariff), money, v_start) - v_start);
END
$$;
COMMENT ON FUNCTION zk_time_for_money(jsonb, jsonb, boolean, double precision, timestamp without time zone) IS
    'The engine''s TimeForMoney: how long money lasts from start by the tariff snapshot, as a length in days rounded down to the tariff''s roundtime; 0 below the options'' StartMoneyMinimum; on a VIP computer the money is first divided by 1 + VIPk / 100.';
GO

CREATE OR REPLACE FUNCTION zk_time_for_money_stop(tariff jsonb, options jsonb, vip boolean, money double precision,
                                                  start timestamp without time zone)
RETURNS timestamp without time zone
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
BEGIN
    RETURN zk_timestamp_of(zk_tdatetime(start) + zk_time_for_money(tariff, options, vip, money, start));
END
$$;
COMMENT ON FUNCTION zk_time_for_money_stop(jsonb, jsonb, boolean, double precision, timestamp without time zone) IS
    'The planned stop of a session that money buys from start, to the millisecond as the desk sets it: start plus zk_time_for_money.';
GO

-- An account's discount takes a percentage off the price of its time. The
-- desk sets a stop by what money buys and the database checks that stop by
-- the same engine, so the discount works on the money: money buys what
-- money * 100 / (100 - discount) buys at the full price, and a cost is
-- price * (100 - discount) / 100. Both are the desk's own doubles, so the
-- checks stay exact; without a discount the money is left as it is.
CREATE OR REPLACE FUNCTION zk_discounted_price(price double precision, discount integer)
RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
BEGIN
    IF discount = 0 THEN
        RETURN price;
    END IF;
    RETURN price * (100 - discount)::double precision / 100::double precision;
END
$$;
COMMENT ON FUNCTION zk_discounted_price(double precision, integer) IS
    'What an account with discount percent off pays for time whose price is price: price * (100 - discount) / 100, price itself without a discount, as the desk''s DiscountedPrice computes it.';
GO

CREATE OR REPLACE FUNCTION zk_money_before_discount(money double precision, discount integer)
RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
BEGIN
    IF discount = 0 THEN
        RETURN money;
    END IF;
    -- Free time has no price to divide by: it lasts as long as the most a
    -- sum of money may be (zk_require_money) buys.
    IF discount >= 100 THEN
        RETURN 1e9::double precision;
    END IF;
    RETURN money * 100::double precision / (100 - discount)::double precision;
END
$$;
COMMENT ON FUNCTION zk_money_before_discount(double precision, integer) IS
    'The money at the full price that money buys for an account with discount percent off: money * 100 / (100 - discount), money itself without a discount, and 1e9 (the largest sum) when the time is free; as the desk''s MoneyBeforeDiscount computes it.';
GO

CREATE OR REPLACE FUNCTION zk_cost_of_span(tariff jsonb, options jsonb, vip boolean, "end" timestamp without time zone,
                                           start timestamp without time zone)
RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
DECLARE
    v_start   double precision := zk_tdatetime(start);
    v_length  double precision := zk_round_time((tariff->>'roundtime')::integer, 1, zk_tdatetime("end") - v_start);
    v_minimum double precision := (options->>'StartMoneyMinimum')::double precision;
    v_cost    double precision;
BEGIN
    SELECT p.price INTO v_cost
      FROM zk_span_price(zk_tariff_windows(tariff), v_start + v_length, v_start, 0, false) p;
    IF vip THEN
        v_cost := v_cost * ((options->>'VIPk')::integer::double precision / 100::double precision + 1::double precision);
    END IF;
    RETURN CASE WHEN v_cost < v_minimum THEN v_minimum ELSE v_cost END;
END
$$;
COMMENT ON FUNCTION zk_cost_of_span(jsonb, jsonb, boolean, timestamp without time zone, timestamp without time zone) IS
    'The engine''s CostOfSpan: the price of the span from start to end by the tariff snapshot, its length rounded up to the tariff''s roundtime, times 1 + VIPk / 100 on a VIP computer, and at least the options'' StartMoneyMinimum; not rounded to the money step.';
GO

CREATE OR REPLACE FUNCTION zk_packet_price(tariff jsonb, options jsonb, variant integer, vip boolean)
RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = public, pg_temp
AS $$
DECLARE
    v_cost double precision;
BEGIN
    SELECT (v->>'cost')::double precision INTO v_cost
      FROM jsonb_array_elements(tariff->'variants') WITH ORDINALITY AS e(v, o)
     WHERE (v->>'id')::integer = variant AND (v->>'ispacket')::boolean
     ORDER BY o
     LIMIT 1;
    IF v_cost IS NULL THEN
        RETURN 0;
    END IF;
    IF vip THEN
        RETURN zk_round_money((tariff->>'roundmoney')::double precision, 1,
                              ((options->>'VIPk')::integer::double precision / 100::double precision
                               + 1::double precision) * v_cost);
    END IF;
    RETURN v_cost;
END
$$;
COMMENT ON FUNCTION zk_packet_price(jsonb, jsonb, integer, boolean) IS
    'The engine''s PacketPrice: the cost of the first packet variant of the tariff snapshot with the id variant; on a VIP computer times 1 + VIPk / 100, rounded up to the tariff''s roundmoney; 0 when the tariff has no such packet.';
GO
