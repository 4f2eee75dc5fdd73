-- The printer scan and the hardware comparison read their switches from the
-- store; the print feeder writes print jobs under a role of its own; a
-- hardware name may be as long as a club computer reports it.

INSERT INTO registrydefaults (key, value) VALUES
    ('printers\active', '0'),
    ('PrinterScanId', '0');
INSERT INTO registry (key, value) VALUES
    ('printers\active', '0'),
    ('PrinterScanId', '0')
ON CONFLICT (key) DO NOTHING;
GO

-- A print job that the feeder read from the print server's page log is
-- known by its printer, its job number, the page line and the line's time,
-- so feeding the same log twice charges nothing twice.
ALTER TABLE printlog
    ADD COLUMN feedjob  integer,
    ADD COLUMN feedpage text;
CREATE UNIQUE INDEX printlog_feedline ON printlog (printer, feedjob, feedpage, moment)
    WHERE feedjob IS NOT NULL;
COMMENT ON COLUMN printlog.feedjob IS
    'Job number on the print server, for rows that the print feeder wrote; NULL otherwise.';
COMMENT ON COLUMN printlog.feedpage IS
    'The page-log line of the job that the row charges: its page number, or "total".';
GO

-- The unique name index of btree cannot hold names of several thousand
-- characters, which a club computer may report; the digest can.
ALTER TABLE hardwaretype DROP CONSTRAINT hardwaretype_name_key;
CREATE UNIQUE INDEX hardwaretype_name_digest ON hardwaretype (md5(name));
GO

-- The print feeder's logins belong to this role. It may connect (granted when
-- a login is set up, by zk_bootstrap_printfeed) and call the one function
-- that writes print jobs, nothing else.
DO $$
BEGIN
    CREATE ROLE zk_printfeed NOLOGIN;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL;
END
$$;
GRANT USAGE ON SCHEMA public TO zk_printfeed;
GO
