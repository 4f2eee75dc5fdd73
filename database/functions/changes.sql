-- What desks load at logon is announced when it changes (see the triggers
-- named *_announce), so that every desk logged on reads that part anew.

CREATE OR REPLACE FUNCTION zk_announce_change()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM pg_notify('zk_changes', tg_argv[0]);
    RETURN NULL;
END
$$;
COMMENT ON FUNCTION zk_announce_change() IS
    'Announces on the channel zk_changes the part of the club its trigger names: tariffs, goods, options, computers, accounts, rights or mappings.';
GO
