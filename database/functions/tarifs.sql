-- Reading the tariffs.
--
-- The server loads them at every logon and the tariff page lists them. The
-- repair tariff 0 is built into the program, so it is never listed.

CREATE OR REPLACE FUNCTION "TarifsSelect"()
RETURNS TABLE (id integer, name text, internet integer, calctraffic integer, roundtime integer,
               roundmoney numeric, version bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_caller_id();
    RETURN QUERY
        SELECT t.id, t.name, t.internet::integer, t.calctraffic::integer, t.roundtime, t.roundmoney,
               zk_row_version(t.xmin)
          FROM tarifs t
         WHERE t.isdelete = 0 AND t.id <> 0
         ORDER BY t.sortorder, t.id;
END
$$;
COMMENT ON FUNCTION "TarifsSelect"() IS
    'The tariffs that are not deleted, without the repair tariff 0, in the order of the tariff list (sortorder, then id): id, name, internet and calctraffic (0/1), roundtime (seconds), roundmoney and the row''s version, which the tariff page gives back with its changes. Any Zelkar login.';
GO

CREATE OR REPLACE FUNCTION "TarifsVariantsSelect"("idTarifs" integer)
RETURNS TABLE (id integer, name text, start time without time zone, stop time without time zone,
               cost numeric, ispacket integer, daysofweek text, condition text, version bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_caller_id();
    PERFORM zk_require_value("TarifsVariantsSelect"."idTarifs", 'idTarifs');
    RETURN QUERY
        SELECT v.id, v.name, v.start, v.stop, v.cost, v.ispacket::integer, v.daysofweek, v.condition,
               zk_row_version(v.xmin)
          FROM tarifsvariants v
         WHERE v.idtarifs = "TarifsVariantsSelect"."idTarifs"
         ORDER BY v.id;
END
$$;
COMMENT ON FUNCTION "TarifsVariantsSelect"(integer) IS
    'The variants of the tariff idTarifs in row order (id): id, name, start and stop (times of day; a stop of 00:00:00 is the end of the day), cost (per hour, or the whole price of a packet), ispacket (0/1), daysofweek (digits 1 Monday to 7 Sunday), condition ('''' for none, else an operator, / and minutes, e.g. >=/60) and the row''s version. No rows for an unknown tariff. Any Zelkar login; 22004 for NULL.';
GO
