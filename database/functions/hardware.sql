-- Hardware control: the inventory each club computer last reported
-- (hardware) and every difference found since (hardwarehistory). The desk's
-- server compares a computer's report with HardwareSelect and writes each
-- difference with HardwareInsert, which keeps the inventory in step.

CREATE OR REPLACE FUNCTION "HardwareSelect"("idComputers" integer)
RETURNS TABLE (name text, hw_value text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM zk_caller_id();
    RETURN QUERY
        SELECT t.name, h.hw_value
          FROM hardware h
          JOIN hardwaretype t ON t.id = h.idhardwaretype
          JOIN computers c ON c.id = h.idcomputers
         WHERE c.number = zk_require_value("HardwareSelect"."idComputers", 'idComputers')
           AND c.isdelete = 0
           AND h.hw_value <> ''
         ORDER BY h.moment, h.id;
END
$$;
COMMENT ON FUNCTION "HardwareSelect"(integer) IS
    'The stored hardware of the computer numbered idComputers (its number, not its id): name and hw_value of each item with a value, oldest first. Any Zelkar login; 22004 for NULL.';
GO

CREATE OR REPLACE FUNCTION "HardwareInsert"("idComputers" integer, "hardware" text, "value" text,
                                            "moment" timestamp without time zone, "comment" text,
                                            "previous" text DEFAULT '')
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_user     integer := zk_caller_id();
    v_computer integer := zk_require_value("HardwareInsert"."idComputers", 'idComputers');
    v_name     text := zk_require_value("HardwareInsert"."hardware", 'hardware');
    v_value    text := coalesce("HardwareInsert"."value", '');
    v_previous text := coalesce("HardwareInsert"."previous", '');
    v_comment  text := zk_require_value("HardwareInsert"."comment", 'comment');
    -- the change is dated by the database: a desk's clock cannot date it away
    v_moment   timestamp(0) without time zone := localtimestamp(0);
    v_type     integer;
    v_item     integer;
BEGIN
    PERFORM zk_require_not_manager('hardware changes');
    IF coalesce((SELECT r.value FROM registry r WHERE r.key = 'ActivateHardwareControl'), '0') <> '1' THEN
        RAISE EXCEPTION 'hardware control is switched off: no hardware changes are recorded'
            USING ERRCODE = '55000';
    END IF;
    IF v_comment NOT IN ('ADDED', 'REMOVED', 'REPLACED') THEN
        RAISE EXCEPTION 'invalid value for parameter "comment": "%" (ADDED, REMOVED or REPLACED)', left(v_comment, 50)
            USING ERRCODE = '22023';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM computers c WHERE c.id = v_computer AND c.isdelete = 0) THEN
        RAISE EXCEPTION 'computer % does not exist', v_computer
            USING ERRCODE = 'P0002';
    END IF;

    INSERT INTO hardwaretype (name) VALUES (v_name) ON CONFLICT DO NOTHING;
    SELECT t.id INTO v_type FROM hardwaretype t WHERE md5(t.name) = md5(v_name) AND t.name = v_name;

    -- the stored item that the difference is about: the one with the
    -- previous value (a computer may hold two items of a name, two disks)
    IF v_comment <> 'ADDED' THEN
        SELECT h.id INTO v_item
          FROM hardware h
         WHERE h.idcomputers = v_computer AND h.idhardwaretype = v_type AND h.hw_value = v_previous
         ORDER BY h.moment, h.id
         LIMIT 1
           FOR UPDATE;
    END IF;
    IF v_comment = 'REMOVED' THEN
        DELETE FROM hardware h WHERE h.id = v_item;
        v_value := '';
    ELSIF v_item IS NOT NULL THEN
        UPDATE hardware h SET hw_value = v_value, moment = v_moment WHERE h.id = v_item;
    ELSE
        INSERT INTO hardware (idcomputers, idhardwaretype, hw_value, moment)
        VALUES (v_computer, v_type, v_value, v_moment);
    END IF;

    INSERT INTO hardwarehistory (idcomputers, idhardwaretype, hw_value, moment, comment, operator)
    VALUES (v_computer, v_type, v_value, v_moment, v_comment, v_user);
END
$$;
COMMENT ON FUNCTION "HardwareInsert"(integer, text, text, timestamp without time zone, text, text) IS
    'Records one hardware difference of the computer whose id is idComputers: item hardware now has value (ADDED, REPLACED) or is gone (REMOVED, stored with an empty value), dated by the database''s clock (moment is no longer read). previous is the stored value that a REPLACED or REMOVED item had, which picks the item among several of one name; a REPLACED item with no such stored value is added. Not for managers (42501); 55000 while hardware control (ActivateHardwareControl) is off; 22023 for another comment, P0002 for an unknown computer, 22004 for NULL.';
GO

-- The whole of one report in one call: the desk sends what a computer
-- reported and the database compares it with the inventory, records every
-- difference with HardwareInsert and logs it, so that a report costs the
-- desk one round trip whatever it holds.
CREATE OR REPLACE FUNCTION "HardwareCompare"("idComputers" integer, "names" text[], "hw_values" text[])
RETURNS TABLE (kind text, name text, value text, previous text)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_variable
DECLARE
    v_computer  integer := zk_require_value("HardwareCompare"."idComputers", 'idComputers');
    v_names     text[] := coalesce("HardwareCompare"."names", '{}');
    v_values    text[] := coalesce("HardwareCompare"."hw_values", '{}');
    v_display   text;
    v_snames    text[];
    v_svalues   text[];
    v_smatched  boolean[];
    v_rmatched  boolean[];
    v_changes   text[][] := '{}';
    v_message   text;
    s           integer;
    r           integer;
    c           integer;
BEGIN
    PERFORM zk_require_not_manager('hardware changes');
    IF cardinality(v_names) <> cardinality(v_values) THEN
        RAISE EXCEPTION 'invalid value for parameter "hw_values": % names but % values',
                        cardinality(v_names), cardinality(v_values)
            USING ERRCODE = '22023';
    END IF;
    -- a real computer reports a few dozen items
    IF cardinality(v_names) > 64 THEN
        RAISE EXCEPTION 'invalid value for parameter "names": % items, at most 64', cardinality(v_names)
            USING ERRCODE = '22023';
    END IF;
    -- one report of a computer at a time: two compared at once would both add what is new
    SELECT c2.number::text || CASE WHEN c2.isvip = 1 THEN ' VIP' ELSE '' END INTO v_display
      FROM computers c2
     WHERE c2.id = v_computer AND c2.isdelete = 0
       FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'computer % does not exist', v_computer
            USING ERRCODE = 'P0002';
    END IF;

    SELECT coalesce(array_agg(t.name ORDER BY h.moment, h.id), '{}'),
           coalesce(array_agg(h.hw_value ORDER BY h.moment, h.id), '{}')
      INTO v_snames, v_svalues
      FROM hardware h
      JOIN hardwaretype t ON t.id = h.idhardwaretype
     WHERE h.idcomputers = v_computer AND h.hw_value <> '';
    v_smatched := array_fill(false, ARRAY[cardinality(v_snames)]);
    v_rmatched := array_fill(false, ARRAY[cardinality(v_names)]);

    -- equal name and value match once, in the order of both lists
    FOR s IN 1 .. cardinality(v_snames) LOOP
        FOR r IN 1 .. cardinality(v_names) LOOP
            IF NOT v_smatched[s] AND NOT v_rmatched[r]
               AND v_snames[s] = coalesce(v_names[r], '') AND v_svalues[s] = coalesce(v_values[r], '') THEN
                v_smatched[s] := true;
                v_rmatched[r] := true;
            END IF;
        END LOOP;
    END LOOP;
    -- then an unmatched stored item and an unmatched reported one of a name are a replacement;
    -- what is left was removed or added, in that order
    FOR s IN 1 .. cardinality(v_snames) LOOP
        FOR r IN 1 .. cardinality(v_names) LOOP
            IF NOT v_smatched[s] AND NOT v_rmatched[r] AND v_snames[s] = coalesce(v_names[r], '') THEN
                v_smatched[s] := true;
                v_rmatched[r] := true;
                v_changes := v_changes || ARRAY[ARRAY['REPLACED', v_snames[s], coalesce(v_values[r], ''), v_svalues[s]]];
            END IF;
        END LOOP;
    END LOOP;
    FOR s IN 1 .. cardinality(v_snames) LOOP
        IF NOT v_smatched[s] THEN
            v_changes := v_changes || ARRAY[ARRAY['REMOVED', v_snames[s], '', v_svalues[s]]];
        END IF;
    END LOOP;
    FOR r IN 1 .. cardinality(v_names) LOOP
        IF NOT v_rmatched[r] THEN
            v_changes := v_changes || ARRAY[ARRAY['ADDED', coalesce(v_names[r], ''), coalesce(v_values[r], ''), '']];
        END IF;
    END LOOP;

    FOR c IN 1 .. coalesce(array_length(v_changes, 1), 0) LOOP
        kind := v_changes[c][1];
        name := v_changes[c][2];
        value := v_changes[c][3];
        previous := v_changes[c][4];
        v_message := 'Computer ' || v_display || ' ' || kind || ' ' || name ||
                     CASE kind
                         WHEN 'REPLACED' THEN ' from (' || previous || ') to (' || value || ')'
                         WHEN 'REMOVED' THEN ' (' || previous || ')'
                         ELSE ' (' || value || ')'
                     END;
        -- a removal is logged before its history row is written, the others after
        IF kind = 'REMOVED' THEN
            PERFORM "LogsInsert"(0, v_message, NULL);
        END IF;
        PERFORM "HardwareInsert"(v_computer, name, value, NULL, kind, previous);
        IF kind <> 'REMOVED' THEN
            PERFORM "LogsInsert"(0, v_message, NULL);
        END IF;
        RETURN NEXT;
    END LOOP;
END
$$;
COMMENT ON FUNCTION "HardwareCompare"(integer, text[], text[]) IS
    'Compares what the computer whose id is idComputers reported (names[i] = hw_values[i], at most 64 items) with its stored inventory and records each difference as HardwareInsert does, with a line in the database log; returns the differences in the order they were recorded: replaced items, then removed ones, then added ones (kind, name, value, previous). Equal name and value match once in the order of both lists. Not for managers (42501); 55000 while hardware control is off; 22023 for lists of unequal length or more than 64 items, P0002 for an unknown computer, 22004 for NULL.';
GO
