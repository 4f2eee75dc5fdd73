-- A log line keeps the moment its desk gave and, beside it, the database's
-- own time when it was written, so that a desk's clock cannot date an event
-- away unseen. Lines written before this step get their own moment.

ALTER TABLE logs ADD COLUMN recorded timestamp(0) without time zone;
UPDATE logs SET recorded = moment;
ALTER TABLE logs ALTER COLUMN recorded SET DEFAULT localtimestamp(0),
                 ALTER COLUMN recorded SET NOT NULL;
COMMENT ON COLUMN logs.recorded IS 'The database''s time when the line was written.';
GO
