-- Editing the tariffs: the tariff page of the settings. Every change needs
-- fnBossOptions. Removed tariffs stay as rows, marked deleted, for the
-- sessions that used them; the running server sees changes at its next
-- logon. A change of a tariff or a variant carries the version of the row
-- that the page showed and is refused (ZK005) when the row changed since.

CREATE OR REPLACE FUNCTION zk_check_tariff(tariff_name text, internet integer, calctraffic integer,
                                           roundtime integer, roundmoney numeric, except_id integer)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_name(tariff_name, 'name'), zk_require_flag(internet, 'internet'),
            zk_require_flag(calctraffic, 'calctraffic'), zk_require_value(roundtime, 'roundtime'),
            zk_require_value(roundmoney, 'roundmoney');
    -- The customer orders a tariff by its name, so no two may share one.
    IF EXISTS (SELECT 1 FROM tarifs t
                WHERE t.name = tariff_name AND t.isdelete = 0 AND t.id IS DISTINCT FROM except_id) THEN
        RAISE EXCEPTION 'a tariff named "%" already exists', tariff_name
            USING ERRCODE = '23505';
    END IF;
    -- A step of 0 would leave every length and sum unrounded by accident.
    IF roundtime < 1 OR roundtime > 65535 THEN
        RAISE EXCEPTION 'invalid value for parameter "roundtime": % (1 to 65535 seconds)', roundtime
            USING ERRCODE = '22023';
    END IF;
    IF roundmoney = 'NaN'::numeric OR round(roundmoney, 4) <= 0 OR roundmoney > 1e6 THEN
        RAISE EXCEPTION 'invalid value for parameter "roundmoney": % (above 0, at most 1000000)', roundmoney
            USING ERRCODE = '22023';
    END IF;
END
$$;
COMMENT ON FUNCTION zk_check_tariff(text, integer, integer, integer, numeric, integer) IS
    'Raises 22004 for NULL, 22023 for a blank name, a bad flag, a time step outside 1..65535 or a money step not above 0 (or above 1e6), 23505 when another tariff that is not deleted (other than except_id) has the name.';
GO

CREATE OR REPLACE FUNCTION zk_editable_tariff(id_tarif integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM 1 FROM tarifs t WHERE t.id = id_tarif AND t.id <> 0 AND t.isdelete = 0 FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'tariff % does not exist', coalesce(id_tarif::text, 'NULL')
            USING ERRCODE = 'P0002';
    END IF;
END
$$;
COMMENT ON FUNCTION zk_editable_tariff(integer) IS
    'Locks the tariff id_tarif; P0002 when it is unknown, deleted or the built-in repair tariff 0.';
GO

CREATE OR REPLACE FUNCTION zk_tariff_as_shown(id_tarif integer, shown bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_editable_tariff(id_tarif);
    PERFORM zk_require_version(format('tariff %s', id_tarif), (SELECT t.xmin FROM tarifs t WHERE t.id = id_tarif),
                               shown);
END
$$;
COMMENT ON FUNCTION zk_tariff_as_shown(integer, bigint) IS
    'Locks the tariff id_tarif: P0002 as zk_editable_tariff, then 22004 for a NULL version shown and ZK005 when the tariff changed since it was read at that version.';
GO

CREATE OR REPLACE FUNCTION zk_variant_as_shown(id_variant integer, shown bigint)
RETURNS integer
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_tarif integer;
    v_xmin  xid;
BEGIN
    SELECT v.idtarifs INTO v_tarif FROM tarifsvariants v WHERE v.id = id_variant;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'variant % does not exist', coalesce(id_variant::text, 'NULL')
            USING ERRCODE = 'P0002';
    END IF;
    -- the tariff first, as every change of its variants locks it
    PERFORM zk_editable_tariff(v_tarif);
    SELECT v.xmin INTO v_xmin FROM tarifsvariants v WHERE v.id = id_variant FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'variant % does not exist', id_variant
            USING ERRCODE = 'P0002';
    END IF;
    PERFORM zk_require_version(format('variant %s', id_variant), v_xmin, shown);
    RETURN v_tarif;
END
$$;
COMMENT ON FUNCTION zk_variant_as_shown(integer, bigint) IS
    'Locks the variant id_variant and its tariff and returns the tariff''s id. P0002 for an unknown variant or one of a deleted tariff, 22004 for a NULL version shown, ZK005 when the variant changed since it was read at that version.';
GO

CREATE OR REPLACE FUNCTION "TarifsAdd"("name" text, "internet" integer, "calctraffic" integer, "roundtime" integer,
                                       "roundmoney" numeric)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    -- one tariff is added at a time, so the new one is surely last
    LOCK TABLE tarifs IN SHARE ROW EXCLUSIVE MODE;
    PERFORM zk_check_tariff("TarifsAdd"."name", "TarifsAdd"."internet", "TarifsAdd"."calctraffic",
                            "TarifsAdd"."roundtime", "TarifsAdd"."roundmoney", NULL);
    INSERT INTO tarifs (name, internet, calctraffic, roundtime, roundmoney, sortorder)
    SELECT "TarifsAdd"."name", "TarifsAdd"."internet", "TarifsAdd"."calctraffic", "TarifsAdd"."roundtime",
           round("TarifsAdd"."roundmoney", 4), coalesce(max(t.sortorder), 0) + 1
      FROM tarifs t;
END
$$;
COMMENT ON FUNCTION "TarifsAdd"(text, integer, integer, integer, numeric) IS
    'Requires fnBossOptions. Adds a tariff at the end of the tariff list with its name, internet and calctraffic flags (0/1), time rounding step (1 to 65535 seconds) and money rounding step (above 0). 23505 for a name another tariff has, 22023 for a blank name, a bad flag or a step out of range, 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "TarifsUpdate"("idTarif" integer, "name" text, "internet" integer, "calctraffic" integer,
                                          "roundtime" integer, "roundmoney" numeric, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    PERFORM zk_tariff_as_shown("TarifsUpdate"."idTarif", "TarifsUpdate"."version");
    PERFORM zk_check_tariff("TarifsUpdate"."name", "TarifsUpdate"."internet", "TarifsUpdate"."calctraffic",
                            "TarifsUpdate"."roundtime", "TarifsUpdate"."roundmoney", "TarifsUpdate"."idTarif");
    UPDATE tarifs t
       SET name = "TarifsUpdate"."name", internet = "TarifsUpdate"."internet",
           calctraffic = "TarifsUpdate"."calctraffic", roundtime = "TarifsUpdate"."roundtime",
           roundmoney = round("TarifsUpdate"."roundmoney", 4)
     WHERE t.id = "TarifsUpdate"."idTarif";
END
$$;
COMMENT ON FUNCTION "TarifsUpdate"(integer, text, integer, integer, integer, numeric, bigint) IS
    'Requires fnBossOptions. Sets the name, flags and rounding steps of the tariff idTarif, with the checks of TarifsAdd. version is the tariff''s as TarifsSelect returned it: ZK005 when the tariff changed since (nothing is written), 22004 for NULL. P0002 for an unknown or deleted tariff or the repair tariff 0.';
GO

CREATE OR REPLACE FUNCTION "TarifsDelete"("idTarif" integer, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    PERFORM zk_tariff_as_shown("TarifsDelete"."idTarif", "TarifsDelete"."version");
    -- The server could no longer price a running session of a tariff it
    -- does not load.
    IF EXISTS (SELECT 1 FROM sessions s WHERE s.idtarifs = "TarifsDelete"."idTarif" AND s.stopped = 0) THEN
        RAISE EXCEPTION 'tariff % is in use by a session that has not been stopped', "TarifsDelete"."idTarif"
            USING ERRCODE = '55006';
    END IF;
    UPDATE tarifs t SET isdelete = 1 WHERE t.id = "TarifsDelete"."idTarif";
END
$$;
COMMENT ON FUNCTION "TarifsDelete"(integer, bigint) IS
    'Requires fnBossOptions. Marks the tariff idTarif deleted; its variants and history stay. P0002 for an unknown or deleted tariff or the repair tariff 0, ZK005 when it changed since it was read at version (22004 for NULL), 55006 while a session that is not stopped uses it.';
GO

CREATE OR REPLACE FUNCTION "TarifsMoveUp"("idTarif" integer, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_place integer;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    LOCK TABLE tarifs IN SHARE ROW EXCLUSIVE MODE;
    PERFORM zk_tariff_as_shown("TarifsMoveUp"."idTarif", "TarifsMoveUp"."version");
    -- Number the list afresh in its shown order, then swap with the one above.
    -- Rows already in place are left alone, so that their versions stay.
    UPDATE tarifs t SET sortorder = o.place
      FROM (SELECT x.id, row_number() OVER (ORDER BY x.sortorder, x.id)::integer AS place
              FROM tarifs x WHERE x.isdelete = 0 AND x.id <> 0) o
     WHERE t.id = o.id AND t.sortorder IS DISTINCT FROM o.place;
    SELECT t.sortorder INTO v_place FROM tarifs t WHERE t.id = "TarifsMoveUp"."idTarif";
    IF v_place > 1 THEN
        UPDATE tarifs t SET sortorder = CASE WHEN t.id = "TarifsMoveUp"."idTarif" THEN v_place - 1 ELSE v_place END
         WHERE t.isdelete = 0 AND t.id <> 0 AND (t.id = "TarifsMoveUp"."idTarif" OR t.sortorder = v_place - 1);
    END IF;
END
$$;
COMMENT ON FUNCTION "TarifsMoveUp"(integer, bigint) IS
    'Requires fnBossOptions. Moves the tariff idTarif one place up in the order TarifsSelect returns; the first stays first. P0002 for an unknown or deleted tariff or the repair tariff 0, ZK005 when it changed since it was read at version (22004 for NULL).';
GO

CREATE OR REPLACE FUNCTION zk_check_variant(id_tarif integer, variant_name text, cost numeric, days text,
                                            ispacket integer, variant_condition text, except_id integer)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_name(variant_name, 'name'), zk_require_money(cost, 'cost', 'not_negative'),
            zk_require_value(days, 'daysofweek'), zk_require_flag(ispacket, 'ispacket'),
            zk_require_value(variant_condition, 'condition');
    -- A packet is sold by its tariff's and its own name.
    IF EXISTS (SELECT 1 FROM tarifsvariants v
                WHERE v.idtarifs = id_tarif AND v.name = variant_name AND v.id IS DISTINCT FROM except_id) THEN
        RAISE EXCEPTION 'the tariff already has a variant named "%"', variant_name
            USING ERRCODE = '23505';
    END IF;
    IF days !~ '^[1-7]*$' OR length(days) <> (SELECT count(DISTINCT d) FROM regexp_split_to_table(days, '') d) THEN
        RAISE EXCEPTION 'invalid value for parameter "daysofweek": "%" (the digits 1 Monday to 7 Sunday, each once)', days
            USING ERRCODE = '22023';
    END IF;
    IF variant_condition <> '' AND variant_condition !~ '^(>=|=)/[0-9]{1,4}$' THEN
        RAISE EXCEPTION 'invalid value for parameter "condition": "%" (empty, or >= or =, / and minutes)', variant_condition
            USING ERRCODE = '22023';
    END IF;
    IF variant_condition <> '' AND split_part(variant_condition, '/', 2)::integer NOT BETWEEN 1 AND 1439 THEN
        RAISE EXCEPTION 'invalid value for parameter "condition": "%" (1 to 1439 minutes)', variant_condition
            USING ERRCODE = '22023';
    END IF;
END
$$;
COMMENT ON FUNCTION zk_check_variant(integer, text, numeric, text, integer, text, integer) IS
    'Raises 22004 for NULL, 22023 for a blank name, a cost below 0 or above 1e9, days other than distinct digits 1-7, a bad packet flag or a condition other than empty or >=/N or =/N with N 1..1439, and 23505 when another variant of the tariff (other than except_id) has the name.';
GO

CREATE OR REPLACE FUNCTION "TarifsVariantsAdd"("idTarifs" integer, "name" text, "start" timestamp without time zone,
                                               "stop" timestamp without time zone, "cost" numeric, "daysofweek" text,
                                               "ispacket" integer, "condition" text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    PERFORM zk_editable_tariff("TarifsVariantsAdd"."idTarifs");
    PERFORM zk_require_value("TarifsVariantsAdd"."start", 'start'), zk_require_value("TarifsVariantsAdd"."stop", 'stop');
    PERFORM zk_check_variant("TarifsVariantsAdd"."idTarifs", "TarifsVariantsAdd"."name", "TarifsVariantsAdd"."cost",
                             "TarifsVariantsAdd"."daysofweek", "TarifsVariantsAdd"."ispacket",
                             "TarifsVariantsAdd"."condition", NULL);
    INSERT INTO tarifsvariants (idtarifs, name, start, stop, cost, ispacket, daysofweek, condition)
    VALUES ("TarifsVariantsAdd"."idTarifs", "TarifsVariantsAdd"."name",
            date_trunc('minute', "TarifsVariantsAdd"."start")::time, date_trunc('minute', "TarifsVariantsAdd"."stop")::time,
            round("TarifsVariantsAdd"."cost", 4), "TarifsVariantsAdd"."ispacket", "TarifsVariantsAdd"."daysofweek",
            "TarifsVariantsAdd"."condition");
END
$$;
COMMENT ON FUNCTION "TarifsVariantsAdd"(integer, text, timestamp without time zone, timestamp without time zone, numeric, text, integer, text) IS
    'Requires fnBossOptions. Adds a variant to the tariff idTarifs: its name, the window from the time of day of start to that of stop (whole minutes; a stop of 0:00 is the end of the day, a stop before the start crosses midnight), cost (per hour, or the price of a packet), daysofweek, ispacket (0/1) and condition, with the checks of zk_check_variant. P0002 for an unknown or deleted tariff or the repair tariff 0.';
GO

CREATE OR REPLACE FUNCTION "TarifsVariantsUpdate"("idVariants" integer, "name" text, "start" timestamp without time zone,
                                                  "stop" timestamp without time zone, "cost" numeric, "daysofweek" text,
                                                  "ispacket" integer, "condition" text, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    v_tarif integer;
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    v_tarif := zk_variant_as_shown("TarifsVariantsUpdate"."idVariants", "TarifsVariantsUpdate"."version");
    PERFORM zk_require_value("TarifsVariantsUpdate"."start", 'start'), zk_require_value("TarifsVariantsUpdate"."stop", 'stop');
    PERFORM zk_check_variant(v_tarif, "TarifsVariantsUpdate"."name", "TarifsVariantsUpdate"."cost",
                             "TarifsVariantsUpdate"."daysofweek", "TarifsVariantsUpdate"."ispacket",
                             "TarifsVariantsUpdate"."condition", "TarifsVariantsUpdate"."idVariants");
    UPDATE tarifsvariants v
       SET name = "TarifsVariantsUpdate"."name",
           start = date_trunc('minute', "TarifsVariantsUpdate"."start")::time,
           stop = date_trunc('minute', "TarifsVariantsUpdate"."stop")::time,
           cost = round("TarifsVariantsUpdate"."cost", 4), ispacket = "TarifsVariantsUpdate"."ispacket",
           daysofweek = "TarifsVariantsUpdate"."daysofweek", condition = "TarifsVariantsUpdate"."condition"
     WHERE v.id = "TarifsVariantsUpdate"."idVariants";
END
$$;
COMMENT ON FUNCTION "TarifsVariantsUpdate"(integer, text, timestamp without time zone, timestamp without time zone, numeric, text, integer, text, bigint) IS
    'Requires fnBossOptions. Sets every field of the variant idVariants, with the checks of TarifsVariantsAdd. version is the variant''s as TarifsVariantsSelect returned it: ZK005 when the variant changed since (nothing is written), 22004 for NULL. P0002 for an unknown variant or one of a deleted tariff.';
GO

CREATE OR REPLACE FUNCTION "TarifsVariantsDelete"("idVariants" integer, "version" bigint)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM zk_require_right('fnBossOptions');
    PERFORM zk_variant_as_shown("TarifsVariantsDelete"."idVariants", "TarifsVariantsDelete"."version");
    DELETE FROM tarifsvariants v WHERE v.id = "TarifsVariantsDelete"."idVariants";
END
$$;
COMMENT ON FUNCTION "TarifsVariantsDelete"(integer, bigint) IS
    'Requires fnBossOptions. Removes the variant idVariants. P0002 for an unknown variant or one of a deleted tariff, ZK005 when it changed since it was read at version (22004 for NULL).';
GO
