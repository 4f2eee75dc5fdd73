-- The rights page learns from the database which rights only management may
-- hold, so RightsSelect gains a column.

DROP FUNCTION IF EXISTS "RightsSelect"();
GO
