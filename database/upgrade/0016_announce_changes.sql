-- Every desk follows what the office changes while it runs: a change of a
-- part that desks load at logon is announced on the channel zk_changes, with
-- the part as the payload, when its transaction commits.

-- The triggers need the function now; the functions give it its body.
CREATE OR REPLACE FUNCTION zk_announce_change() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    RETURN NULL;
END
$$;
DO $$
DECLARE
    v_watch record;
BEGIN
    FOR v_watch IN
        SELECT * FROM (VALUES ('tarifs', 'tariffs'), ('tarifsvariants', 'tariffs'), ('servicesbase', 'goods'),
                              ('registry', 'options'), ('computers', 'computers'), ('accounts', 'accounts'),
                              ('accountsdiscount', 'accounts'), ('functions', 'rights'), ('usersgroup', 'rights'),
                              ('users', 'rights'), ('mappings', 'mappings')) AS w (tablename, part)
    LOOP
        EXECUTE format('CREATE TRIGGER %I AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %I '
                       'FOR EACH STATEMENT EXECUTE FUNCTION zk_announce_change(%L)',
                       v_watch.tablename || '_announce', v_watch.tablename, v_watch.part);
    END LOOP;
END
$$;
GO
